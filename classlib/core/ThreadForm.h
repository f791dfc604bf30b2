// The hidden helper forms of the library are one per thread, made on first use and loaded; a form
// whose window the layer took away (a reset of the window layer) is replaced by a new one.
#pragma once

#include "platform/Object.h"
#include "platform/window/User.h"

namespace zrv::stavik {

template <class F>
Ref<F> threadForm() {
  thread_local Ref<F> form;
  if (form && form->loaded() && user::IsWindow(form->hWnd()) == 0) form.reset();
  if (!form) form = make<F>();
  form->loadForm();
  return form;
}

}  // namespace zrv::stavik
