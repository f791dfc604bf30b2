// The FTP client against pyftpdlib on loopback (tests/classlib/internet/ftp_server.py): a large
// download and upload through cls_InternetFTP beside libcurl moving the same file on the same
// server, and a cascading CONTENT of a tree of folders beside lftp's "find" when lftp is installed
// (skipped when the server cannot be started); and the socket log and listing split of a long
// session, without a server.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/internet/FtpListing.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/classlib/internet/FtpPeers.h"
#include "tests/support/RecordingConsole.h"

#ifdef ZRV_HAVE_CURL
#include <curl/curl.h>
#endif

namespace {

namespace fs = std::filesystem;

size_t benchFtpBytes() { return zrv::benchSize<size_t>(256u << 20, 1u << 20); }
int benchFtpFolders() { return zrv::benchSize<int>(2000, 20); }

struct FtpBenchSite {
  FtpBenchSite() {
    root = zrv::temp::folder().host + "bench-ftp-" + std::to_string(::getpid()) + "/";
    local = zrv::temp::folder().host + "bench-ftp-local-" + std::to_string(::getpid()) + "/";
    fs::create_directories(root + "tree");
    fs::create_directories(local);
    std::string body(benchFtpBytes(), '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 3);
    std::ofstream(root + "big.bin", std::ios::binary) << body;
    std::ofstream(local + "up.bin", std::ios::binary) << body;
    for (int d = 0; d < benchFtpFolders(); ++d) {
      const std::string dir = root + "tree/d" + std::to_string(d) + "/";
      fs::create_directories(dir);
      for (int f = 0; f < 10; ++f) std::ofstream(dir + "f" + std::to_string(f) + ".txt") << f;
    }
    server = std::make_unique<zrv::testing::PyFtpServer>(root);
  }
  ~FtpBenchSite() {
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::remove_all(local, ec);
  }
  std::string url(const std::string& path) const {
    return "ftp://user:secret@127.0.0.1:" + std::to_string(server->port()) + "/" + path;
  }
  std::string root, local;
  std::unique_ptr<zrv::testing::PyFtpServer> server;
};

FtpBenchSite& site() {
  static FtpBenchSite s;
  return s;
}

zrv::Ref<zrv::stavik::cls_InternetFTP> benchClient(benchmark::State& state) {
  if (!site().server->running()) {
    state.SkipWithError("pyftpdlib could not be started");
    return nullptr;
  }
  auto client = zrv::make<zrv::stavik::cls_InternetFTP>();
  client->CONTROL()->letCONSOLE(zrv::make<zrv::test::RecordingConsole>());
  if (!client->CONNECT("127.0.0.1", "user", "secret", site().server->port())) {
    state.SkipWithError("login failed");
    return nullptr;
  }
  return client;
}

void BM_FtpDownload(benchmark::State& state) {
  auto client = benchClient(state);
  if (!client) return;
  const std::string target = zrv::path::toWindows(site().local + "down.bin");
  for (auto _ : state)
    if (!client->DOWNLOAD("\\big.bin", target, false)) state.SkipWithError("download failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchFtpBytes()));
}
BENCHMARK(BM_FtpDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FtpUpload(benchmark::State& state) {
  auto client = benchClient(state);
  if (!client) return;
  const std::string source = zrv::path::toWindows(site().local + "up.bin");
  for (auto _ : state)
    if (!client->UPLOAD(source, "\\up.bin", false)) state.SkipWithError("upload failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchFtpBytes()));
}
BENCHMARK(BM_FtpUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FtpContentTree(benchmark::State& state) {
  auto client = benchClient(state);
  if (!client) return;
  for (auto _ : state) {
    auto files = client->CONTENT("\\tree\\*.*", false, true, true);
    if (!files || files->count() != benchFtpFolders() * 10) state.SkipWithError("listing incomplete");
  }
}
BENCHMARK(BM_FtpContentTree)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZRV_HAVE_CURL
size_t benchCurlWrite(char* data, size_t size, size_t n, void* file) {
  return std::fwrite(data, size, n, static_cast<FILE*>(file));
}

void BM_FtpDownloadLibcurl(benchmark::State& state) {
  if (!site().server->running()) {
    state.SkipWithError("pyftpdlib could not be started");
    return;
  }
  const std::string target = site().local + "curl-down.bin";
  const std::string url = site().url("big.bin");
  for (auto _ : state) {
    FILE* out = std::fopen(target.c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, benchCurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
    curl_easy_cleanup(curl);
    std::fclose(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchFtpBytes()));
}
BENCHMARK(BM_FtpDownloadLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t benchCurlRead(char* data, size_t size, size_t n, void* file) {
  return std::fread(data, size, n, static_cast<FILE*>(file));
}

void BM_FtpUploadLibcurl(benchmark::State& state) {
  if (!site().server->running()) {
    state.SkipWithError("pyftpdlib could not be started");
    return;
  }
  const std::string source = site().local + "up.bin";
  const std::string url = site().url("curl-up.bin");
  for (auto _ : state) {
    FILE* in = std::fopen(source.c_str(), "rb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, benchCurlRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, in);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(benchFtpBytes()));
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
    curl_easy_cleanup(curl);
    std::fclose(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchFtpBytes()));
}
BENCHMARK(BM_FtpUploadLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_FtpContentTreeLftpFind(benchmark::State& state) {
  const char* lftp = "/usr/bin/lftp";
  if (::access(lftp, X_OK) != 0 || !site().server->running()) {
    state.SkipWithError("lftp is not installed");
    return;
  }
  const std::string command = std::string(lftp) + " -u user,secret -p " + std::to_string(site().server->port()) +
                              " -e 'find /tree; bye' 127.0.0.1 > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("lftp failed");
}
BENCHMARK(BM_FtpContentTreeLftpFind)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long session: the socket window's log and a received listing, 100,000 lines each. Both grow
// line by line and must cost time in proportion to their lines (copying the whole text for every
// line took minutes): the log through the socket's LOGADD, the listing from the received bytes
// through the job's line split and the list's PARSE, as a listing job and the client's listing
// loop take it.
int benchFtpLines() { return zrv::benchSize<int>(100000, 1000); }

void BM_FtpSocketLogLines(benchmark::State& state) {
  for (auto _ : state) {
    auto client = zrv::make<zrv::stavik::cls_InternetFTP>();
    auto socket = client->SOCKETS()->CREATE("log");
    for (int i = 0; i < benchFtpLines(); ++i) socket->LOGADD("> RETR file" + std::to_string(i) + ".txt", true);
    benchmark::DoNotOptimize(socket->logText().size());
  }
  state.SetItemsProcessed(state.iterations() * benchFtpLines());
}
BENCHMARK(BM_FtpSocketLogLines)->Unit(benchmark::kMillisecond);

void BM_FtpListingLines(benchmark::State& state) {
  std::string received;
  for (int i = 0; i < benchFtpLines(); ++i)
    received += "-rw-r--r--   1 anna     anna          256 Jun 10 09:15 file" + std::to_string(i) + ".txt\r\n";
  for (auto _ : state) {
    auto lines = zrv::make<zrv::stavik::cls_Collection>();
    lines->RULE = zrv::stavik::ID_CollRule_AllowEmpty;
    lines->IMPORT(zrv::stavik::ftp::listingText(received), "\r");
    auto list = zrv::make<zrv::stavik::cls_InternetFTPFiles>();
    list->PARSE(lines, zrv::stavik::ID_InternetFTPDirSort_Unknown, "\\pub\\");
    if (list->count() != benchFtpLines()) state.SkipWithError("listing incomplete");
  }
  state.SetItemsProcessed(state.iterations() * benchFtpLines());
}
BENCHMARK(BM_FtpListingLines)->Unit(benchmark::kMillisecond);

}  // namespace
