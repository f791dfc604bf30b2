// The hidden helper forms of the library are one per thread, made on first use and loaded; a form
// whose window the layer took away (a reset of the window layer) is replaced by a new one.
#pragma once

#include "platform/Object.h"
#include "platform/ThreadExit.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// The forms go with the thread's objects, before the tables their unload uses.
template <class F>
Ref<F> threadForm() {
  thread_local ThreadObject<Ref<F>> held;
  Ref<F>& form = *held;
  if (form && form->loaded() && user::IsWindow(form->hWnd()) == 0) form.reset();
  if (!form) form = make<F>();
  form->loadForm();
  return form;
}

}  // namespace zrv::stavik
