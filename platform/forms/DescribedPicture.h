// Pictures named by form descriptions (`picture("...")`): a file, or else a name the picture
// resolver knows.
//
// The resolver is how a description names the pictures of the resource library ("Ico\32\Computer\
// Signs\OK.ico") without this layer linking the library that holds them: the class library's
// resource lookup registers one when it is in the process, and the forms layer asks it by the
// picture's name. A name that neither a file nor the resolver answers raises 53, which the loading
// form lists among its loadProblems() and passes over.
#pragma once

#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/draw/PictureObject.h"

namespace zrv::forms {

// A picture object (StdPicture) for a name, or Nothing when the name is none of its own.
using PictureResolver = std::function<ObjectRef(const std::string& name)>;

// Sets the process's resolver (an empty function removes it) and answers the one it replaces.
PictureResolver setPictureResolver(PictureResolver resolver);

// The picture of a described source: the file when one stands there (53, 76 and 52 only when it
// does not; a file that is no picture raises 481 as LoadPicture does), else the resolver's answer;
// 53 with the name when neither has it. An empty source is the empty picture.
Ref<draw::StdPicture> loadDescribedPicture(const std::string& source);

}  // namespace zrv::forms
