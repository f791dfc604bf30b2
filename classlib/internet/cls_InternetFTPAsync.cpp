// Asynchronous FTP batches; see cls_InternetFTP.h.
#include "classlib/Library.h"
#include "classlib/core/Interfaces.h"
#include "classlib/internet/FtpListing.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

// Gathers FTP folder listings in small steps, so the caller is not held up until they are
// complete. CREATE takes a place, SETCONTENT stores the search, and each EXECUTE of the batch list
// moves its used jobs on by at most one step. STEP runs from 1 (wait for socket room, queue the
// first listing) through 2 (collect listings) and 3 (trim names, deliver) to 4 (finished). Nothing
// advances unless EXECUTE is called again and again.
ZRV_CLASS(cls_InternetFTPAsyncJob, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPAsyncJob;
  c.field("USED", &C::USED);
  c.field("ID", &C::ID);
  c.field("SORT", &C::SORT);
  c.field("TAG", &C::TAG);
  c.field("TAGOBJECT", &C::TAGOBJECT);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("HANDLER", &C::HANDLER);
  c.field("STEP", &C::STEP);
  c.field("QUEUE", &C::QUEUE);
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("S1", &C::S1);
  c.field("S2", &C::S2);
  c.field("S3", &C::S3);
  c.field("L1", &C::L1);
  c.field("L2", &C::L2);
  c.field("L3", &C::L3);
  c.field("b1", &C::b1);
  c.field("b2", &C::b2);
  c.field("b3", &C::b3);
  c.field("FILES1", &C::FILES1);
  c.field("FILES2", &C::FILES2);
  c.field("FILES3", &C::FILES3);
  c.field("RESULT", &C::RESULT);
  c.field("DONE", &C::DONE);
  c.method("CLEAR", &C::CLEAR);
  c.method("SETCONTENT", &C::SETCONTENT,
           {"pSearchPattern", opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true)});
  c.method("EXECUTE", &C::EXECUTE);
}

ZRV_CLASS(cls_InternetFTPAsync, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPAsync;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.method("count", &C::count);
  c.method("CREATE", &C::CREATE, {opt("pCallbackHandler")});
  c.method("EXECUTE", &C::EXECUTE);
  c.method("CONTENT", &C::CONTENT,
           {"pSearchPattern", opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pCallbackHandler")});
}

void cls_InternetFTPAsyncJob::CLEAR() {
  USED = false;
  ID = 0;
  SORT = 0;
  TAG.clear();
  TAGOBJECT = nullptr;
  DESCRIPTION.clear();
  HANDLER = nullptr;
  STEP = 0;
  if (QUEUE) {
    // Looked up by ID, not by position, and through the client, so this must run before the parent
    // link is dropped below.
    if (auto client = PARENT()) client->QUEUES()->REMOVE(Variant(QUEUE->ID), false);
    QUEUE = nullptr;
  }
  setPARENT(nullptr);
  S1.clear();
  S2.clear();
  S3.clear();
  L1 = L2 = L3 = 0;
  b1 = b2 = b3 = false;
  FILES1 = FILES2 = FILES3 = nullptr;
  RESULT = Variant(std::string());
  DONE = false;
}

// Only stores the request: S1 is the search pattern, b1 asks for folders instead of files, b2
// descends into subfolders, b3 keeps full paths.
Ref<cls_InternetFTPAsyncJob> cls_InternetFTPAsyncJob::SETCONTENT(const std::string& pSearchPattern, bool pDirectories,
                                                                 bool pCascade, bool pIncludeFullPathes) {
  SORT = ID_InternetFTPAsyncJob_Content;
  S1 = pSearchPattern;
  b1 = pDirectories;
  b2 = pCascade;
  b3 = pIncludeFullPathes;
  return selfAs<cls_InternetFTPAsyncJob>();
}

void cls_InternetFTPAsyncJob::takeIn(const Ref<cls_InternetFTPJob>& job) {
  if (!FILES1) FILES1 = make<cls_InternetFTPFiles>();
  if (!FILES2) FILES2 = make<cls_InternetFTPFiles>();
  if (!FILES3) FILES3 = make<cls_InternetFTPFiles>();
  // FILES1 holds one listing at a time, while FILES2 (folders) and FILES3 (matching files) grow
  // over the whole batch.
  FILES1->CLEAR();
  FILES1->PARSE(job->LISITING(), ID_InternetFTPDirSort_Unknown, job->namePrefix());
  for (int32_t k = 1; k <= FILES1->count(); ++k) {
    auto e = FILES1->ITEM(Variant(k), true);
    if (e->DIRECTORY()) {
      FILES2->add(e, "");
      // The subfolder's listing joins the queue that EXECUTE is walking, so step 2 cannot end
      // before it is finished too.
      if (b2 && QUEUE) QUEUE->LIST(cls_StringURL::path(e->FILENAME()) + S2);
    } else if (!b1 && ftp::nameMatches(cls_StringURL::file(e->FILENAME()), S2)) {
      FILES3->add(e, "");
    }
  }
}

void cls_InternetFTPAsyncJob::EXECUTE() {
  if (SORT != ID_InternetFTPAsyncJob_Content) return;
  auto keep = self();
  auto client = PARENT();
  if (!client) return;
  if (STEP == 1) {
    // With SOCKETMAX at 10, the job stays in step 1 while the count is 9 or more.
    if (client->SOCKETS()->count() >= client->SOCKETMAX - 1) return;
    S2 = b1 ? cls_StringURL::file(S1) : cls_StringURL::file(ftp::makeLocalPath(S1));
    QUEUE = client->QUEUES()->CREATE();
    QUEUE->LIST(cls_StringURL::path(ftp::makeLocalPath(S1)) + S2);
    STEP = 2;
  } else if (STEP == 2) {
    if (!QUEUE) return;
    QUEUE->EXECUTE();
    // The index moves only past unfinished jobs, since a removal brings the next job to the same
    // position. The count is read anew each round because takeIn can add jobs. A failed listing
    // contributes nothing to the result.
    for (int32_t i = 1; i <= QUEUE->count();) {
      auto job = QUEUE->ITEM(Variant(i), true);
      if (job->STATUS == ID_InternetFTPJobStat_Failed) {
        QUEUE->REMOVE(Variant(i), true);
      } else if (job->STATUS == ID_InternetFTPJobStat_Done) {
        takeIn(job);
        QUEUE->REMOVE(Variant(i), true);
      } else {
        ++i;
      }
    }
    if (QUEUE->count() == 0) STEP = 3;
  } else if (STEP == 3) {
    const size_t n = cls_StringURL::path(S1).size();
    if (!b3 && n > 0) {
      for (const auto& list : {FILES3, FILES2}) {
        if (!list) continue;
        for (int32_t k = 1; k <= list->count(); ++k) {
          auto e = list->ITEM(Variant(k), true);
          const std::string name = e->FILENAME();
          // Cuts the search folder but keeps its last backslash: for S1 "\site\docs\*.txt" n is
          // 11, so "\site\docs\a.txt" becomes "\a.txt".
          e->letFILENAME(name.size() >= n ? name.substr(n - 1) : std::string());
        }
      }
    }
    client->QUEUES()->FLUSH();
    const Ref<cls_InternetFTPFiles>& result = b1 ? FILES2 : FILES3;
    RESULT = result ? Variant(ObjectRef(result)) : Variant::nothing();
    // Set before the callback, so a nested EXECUTE finds no step left to run.
    DONE = true;
    STEP = 4;
    if (HANDLER) {
      if (auto callback = std::dynamic_pointer_cast<tmp_Callback>(HANDLER))
        callback->CALLBACK(self(), "JOBDONE", Variant::missing(), Variant::missing(), result);
      else
        dispatch::invoke(HANDLER, "CALLBACK", self(), std::string("JOBDONE"), Variant::missing(), Variant::missing(),
                         ObjectRef(result));
      // Released only after the callback, so a batch created inside it cannot take this place and
      // clear the result. Without a handler the place stays taken, and the caller reads DONE and
      // RESULT.
      USED = false;
    }
  }
}

int32_t cls_InternetFTPAsync::count() const {
  int32_t n = 0;
  for (const auto& p : places_) n += p->USED ? 0 : 1;
  return n;
}

Ref<cls_InternetFTPAsyncJob> cls_InternetFTPAsync::CREATE(const ObjectRef& pCallbackHandler) {
  ++counter_;
  for (const auto& p : places_) {
    if (p->USED) continue;
    // The finished job object itself is used again, so a reference kept from the earlier batch now
    // shows the new one, with a new ID.
    p->CLEAR();
    p->USED = true;
    p->ID = counter_;
    p->STEP = 1;
    p->setPARENT(PARENT());
    p->HANDLER = pCallbackHandler;
    return p;
  }
  auto job = make<cls_InternetFTPAsyncJob>();
  job->USED = true;
  job->STEP = 1;
  job->ID = counter_;
  job->HANDLER = pCallbackHandler;
  job->setPARENT(PARENT());
  places_.push_back(job);
  return job;
}

void cls_InternetFTPAsync::EXECUTE() {
  auto keep = self();
  // Callbacks may append places during the loop. Those wait for the next pass, and access by index
  // survives the vector's reallocation.
  const size_t n = places_.size();
  for (size_t i = 0; i < n; ++i) {
    Ref<cls_InternetFTPAsyncJob> job = places_[i];
    if (job->USED) job->EXECUTE();
  }
}

Ref<cls_InternetFTPAsyncJob> cls_InternetFTPAsync::CONTENT(const std::string& pSearchPattern, bool pDirectories,
                                                           bool pCascade, bool pIncludeFullPathes,
                                                           const ObjectRef& pCallbackHandler) {
  auto job = CREATE(pCallbackHandler);
  job->SETCONTENT(pSearchPattern, pDirectories, pCascade, pIncludeFullPathes);
  return job;
}

}  // namespace zrv::stavik
