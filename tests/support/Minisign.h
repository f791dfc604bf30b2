// Signing test files with Debian's minisign: a fresh key pair without password in a folder, and
// signatures made with it, prehashed or legacy, the way a package publisher would make them.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zrv::test {

// Runs program with args (no shell), its output discarded; its exit code, -1 when it did not run.
inline int runQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MinisignKey {
 public:
  // Makes a key pair "<folder>/<name>.pub" and "<folder>/<name>.key".
  MinisignKey(const std::string& folder, const std::string& name)
      : pub_(folder + "/" + name + ".pub"), key_(folder + "/" + name + ".key") {
    ok_ = runQuiet({"minisign", "-G", "-f", "-W", "-p", pub_, "-s", key_}) == 0;
  }
  bool ok() const { return ok_; }
  const std::string& publicKeyFile() const { return pub_; }
  // minisign's two-line public key file.
  std::string publicKeyText() const {
    std::ifstream in(pub_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The key line alone, as the machine setting holds it.
  std::string publicKeyLine() const {
    std::string text = publicKeyText();
    const size_t start = text.find('\n') + 1;
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  // Writes "<file>.minisig"; legacy makes an "Ed" signature over the whole file.
  bool sign(const std::string& file, bool legacy = false, const std::string& trustedComment = {}) const {
    std::vector<std::string> args{"minisign", "-S", "-s", key_, "-m", file};
    if (legacy) args.push_back("-l");
    if (!trustedComment.empty()) {
      args.push_back("-t");
      args.push_back(trustedComment);
    }
    return runQuiet(args) == 0;
  }

 private:
  std::string pub_;
  std::string key_;
  bool ok_ = false;
};

}  // namespace zrv::test
