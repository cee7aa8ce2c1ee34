/*
 * Carries queued web requests through libcurl on a single worker thread and posts each outcome
 * back to the thread that sent it. Submit puts a transfer in the queue and wakes Loop, which takes
 * the queue over and passes each transfer to Begin. Begin refuses it, answers it straight from a
 * package, or registers a curl handle whose callbacks collect the answer. Done then restarts the
 * handle for a redirect or settles the result through Finish and Complete. The mutex guards the
 * queue, the settings and the stop flag, while the list of running transfers is left to the worker
 * until it has been joined.
 */
#include "platform/web/web_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/player.h"
#include "platform/process/process_state.h"
#include "platform/web/transfer.h"
#include "platform/web/web_request.h"
#include "platform/zip/zip_archive.h"

namespace platform::web {

namespace {

std::string Lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  std::string name = Lower(std::string(host));
  if (name == "localhost") return true;
  // Brackets come off only when something stands between them: "[::1]" becomes "::1", while "[]"
  // stays as it is and fails both parses below.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  return inet_pton(AF_INET6, name.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;
constexpr std::string_view kJarPrefix = "jar:file://";

std::string TooLarge(std::uint64_t maxBytes) {
  return fmt::format("answer larger than {} bytes refused", maxBytes);
}

// Why url may not be fetched under rules, or "" when it may. Redirect targets may never be file
// addresses: only the caller knows which addresses it built itself.
std::string Refusal(const std::string& url, bool redirect, AddressRules rules) {
  // Tested before parsing because libcurl does not know the jar scheme and would report such an
  // address as malformed. The match is case sensitive, as is the one in Begin that routes to
  // ReadJar.
  if (url.starts_with(kJarPrefix)) {
    return rules == AddressRules::kPackaged && !redirect ? "" : "package address refused: " + url;
  }
  CURLU* parsed = curl_url();
  // Frees the parsed handle on every return below.
  struct Free {
    CURLU* u;
    ~Free() { curl_url_cleanup(u); }
  } freeParsed{parsed};
  // With no flags the parser guesses nothing, so an address without a scheme, such as
  // "example.com/x", is malformed and does not turn into http.
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return "malformed address " + url;
  }
  char* rawScheme = nullptr;
  if (curl_url_get(parsed, CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK) {
    return "malformed address " + url;
  }
  // Copied and lowered before the curl-owned string is freed, so "HTTPS" compares equal below.
  const std::string scheme = Lower(rawScheme);
  curl_free(rawScheme);
  if (scheme == "https") return "";
  if (scheme == "file") {
    if (redirect) return "redirect to a file address refused: " + url;
    return rules == AddressRules::kPackaged ? "" : "file address refused: " + url;
  }
  if (scheme != "http") return "unsupported address " + url;
  char* rawHost = nullptr;
  std::string host;
  if (curl_url_get(parsed, CURLUPART_HOST, &rawHost, 0) == CURLUE_OK) {
    host = rawHost;
    curl_free(rawHost);
  }
  // If no host could be read, host is empty, which is no loopback name, so the address is refused.
  if (IsLoopbackHost(host)) return "";
  return redirect ? "redirect to plain http refused: " + url
                  : "plain http refused for host " + host + ": " + url;
}

// Whole seconds read as seconds, anything else as milliseconds: 60000 ms gives "60 s", 1500 ms
// gives "1500 ms".
std::string DurationText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return fmt::format("{} s", d.count() / 1000);
  return fmt::format("{} ms", d.count());
}

WebResult Failure(std::int64_t code, std::string error) {
  WebResult result;
  result.ok = false;
  result.code = code;
  result.error = std::move(error);
  return result;
}

WebResult ReadJar(const std::string& url, std::uint64_t maxBytes) {
  const std::size_t bang = url.find("!/", kJarPrefix.size());
  if (bang == std::string::npos) return Failure(0, "malformed address " + url);
  const std::string file = url.substr(kJarPrefix.size(), bang - kJarPrefix.size());
  const std::string name = url.substr(bang + 2);
  try {
    zip::ZipArchive archive{std::filesystem::path(file)};
    const zip::ZipEntry* entry = archive.Find(name);
    if (!entry || !entry->isFile) return Failure(0, "no entry " + name + " in " + file);
    // The size the archive lists is checked first, so an oversized entry is refused before any of
    // it is read.
    if (entry->size > maxBytes) return Failure(0, TooLarge(maxBytes));
    WebResult result;
    result.ok = true;
    result.body = archive.ReadAll(*entry, maxBytes);
    return result;
  } catch (const std::exception& e) {
    return Failure(0, e.what());
  }
}

// The file a saved body goes to, written as the bytes arrive. Each answer (a redirect brings a
// new one) starts it afresh; it is removed unless Keep succeeds, also when it was never
// opened (a stale file of an earlier attempt must not pass for this answer).
class BodyFile {
 public:
  explicit BodyFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~BodyFile() {
    Close();
    if (!kept_) ::unlink(path_.c_str());
  }
  // Not copyable: the destructor closes the descriptor and removes the file, so a copy would do
  // both to a file still in use.
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  // The next Write starts the file over.
  void Restart() { Close(); }
  bool Write(const char* data, std::size_t size) {
    if (fd_ < 0 && !Open()) return false;
    // write may take less than it was given, so the loop goes on with the rest: of 16384 bytes
    // with 4096 taken, 12288 remain. An interrupted call is simply repeated.
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail("cannot write");
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  // Ends the file (created empty for an empty body) and keeps it.
  bool Keep() {
    if (fd_ < 0 && !Open()) return false;
    // The member gives up the descriptor before close, so the destructor cannot close the same
    // number again. A failed close leaves kept_ false, and the file is then removed.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return Fail("cannot write");
    kept_ = true;
    return true;
  }
  const std::string& Error() const { return error_; }

 private:
  bool Open() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return Fail("cannot open for writing");
    return true;
  }
  // Reads errno, so it must be called directly after the call that failed.
  bool Fail(const char* what) {
    error_ = fmt::format("{} {}: {}", what, path_.string(), std::strerror(errno));
    return false;
  }
  void Close() {
    // Resetting fd_ makes a second Close do nothing and makes the next Write reopen the file,
    // truncated.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
  std::string error_;
};

// Writes a body read whole (a package entry) to its file.
WebResult SaveWhole(WebResult result, const std::filesystem::path& path) {
  if (!result.ok) return result;
  BodyFile file(path);
  const std::vector<std::uint8_t> body = std::move(result.body);
  // A moved-from vector has no guaranteed content, and a saved result must carry an empty body.
  result.body.clear();
  if (!file.Write(reinterpret_cast<const char*>(body.data()), body.size()) || !file.Keep()) {
    return Failure(0, file.Error());
  }
  return result;
}

}  // namespace

// One transfer on the worker.
struct Running {
  // Keeps the transfer alive while curl reads the POST body out of it, even if the request object
  // is gone.
  std::shared_ptr<Transfer> transfer;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;
  bool post = false;
  std::vector<std::uint8_t> body;
  std::optional<BodyFile> file;  // instead of body, when the request saves it
  // Stays at or below maxBody; OnBody relies on that when it subtracts the two.
  std::uint64_t received = 0;    // body bytes of the current answer
  std::uint64_t maxBody = 0;
  // Why the body callback stopped the transfer; "" when it did not. outOfMemory: it stopped
  // because memory ran out, when not even that text could be made.
  std::string writeError;
  bool outOfMemory = false;
  std::string statusLine;
  // Refreshed by Configure and by arriving headers or body bytes. Connecting and uploading do not
  // refresh it, so both must bring a first answer within the stall time.
  Clock::time_point lastData;
  // A point in time, not a length, so that all hops of a redirect chain share one time-out.
  std::optional<Clock::time_point> deadline;
  std::chrono::milliseconds stall{0};
  int redirects = 0;
  char error[CURL_ERROR_SIZE] = {};

  ~Running() {
    // The handle goes first, since curl still refers to the header list until then. The members
    // follow, and with them a BodyFile that was not kept removes its file.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

struct Core {
  // Guards settings, incoming and stop. Submit also holds it around Start, so two senders cannot
  // both create the worker.
  mutable std::mutex mutex;
  WebSettings settings;
  std::deque<std::shared_ptr<Transfer>> incoming;
  bool stop = false;
  // Raised once in Submit and lowered once when the transfer ends, whether completed, failed or
  // found disposed.
  std::atomic<std::size_t> active{0};
  CURLM* multi = nullptr;
  std::thread worker;

  // Worker only.
  std::list<Running> running;

  Core();
  ~Core();
  void Start();
  void Wake();
  void Loop();
  void Begin(const std::shared_ptr<Transfer>& transfer, const WebSettings& current);
  bool Configure(Running& run);
  void Complete(const std::shared_ptr<Transfer>& transfer, WebResult result);
  void Done(std::list<Running>::iterator it, CURLcode code);
  void Finish(std::list<Running>::iterator it, WebResult result);
  void Drop(std::list<Running>::iterator it);
  // Runs one step of transfer's life on the worker. An exception of any type (a body too large
  // for memory, a broken package) fails that transfer with its message: one leaving the worker
  // thread would end the process.
  template <class Step>
  void Contain(const std::shared_ptr<Transfer>& transfer, Step&& step) noexcept;
  void Fail(const std::shared_ptr<Transfer>& transfer, const char* why) noexcept;
};

namespace {

// Room reserved up front for a body of announced length, at most this much: a large file then
// arrives without regrowth, and a false length from a server costs no more than this.
constexpr curl_off_t kMaxReserve = curl_off_t{64} << 20;

// Returning less than n aborts the transfer (CURLE_WRITE_ERROR); writeError says why. Nothing
// may be thrown through the library's C frames.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* run = static_cast<Running*>(user);
  const std::size_t n = size * count;
  run->lastData = Clock::now();
  try {
    // The announced length is looked at once per answer, on the first bytes. It is -1 when the
    // server gave none, and then just the running count below applies.
    if (run->received == 0) {
      curl_off_t announced = -1;
      if (curl_easy_getinfo(run->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
              CURLE_OK &&
          announced > 0) {
        if (static_cast<std::uint64_t>(announced) > run->maxBody) {
          run->writeError = TooLarge(run->maxBody);
          return 0;
        }
        if (!run->file) {
          run->body.reserve(static_cast<std::size_t>(std::min(announced, kMaxReserve)));
        }
      }
    }
    // Written as a subtraction so that no sum can overflow. With maxBody 100 and 90 received, 10
    // more bytes are accepted and 16 are refused.
    if (n > run->maxBody - run->received) {
      run->writeError = TooLarge(run->maxBody);
      return 0;
    }
    if (run->file) {
      if (!run->file->Write(data, n)) {
        run->writeError = run->file->Error();
        return 0;
      }
    } else {
      run->body.insert(run->body.end(), data, data + n);
    }
    run->received += n;
    return n;
  } catch (...) {
    run->outOfMemory = true;
  }
  return 0;
}

// Keeps the status line as the error text for Done: "HTTP/1.1 404 Not Found" without its line end.
// The data has no terminating zero, hence the view with an explicit length.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* run = static_cast<Running*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  run->lastData = Clock::now();
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    try {
      run->statusLine = std::string(line);
    } catch (...) {
      run->outOfMemory = true;
      return 0;
    }
  }
  return n;
}

}  // namespace

Core::Core() {
  // The library's global set-up is process-wide and must come before other curl calls, while a
  // Core can be created more than once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi = curl_multi_init();
}

// The order matters: stop is set under the lock, Wake ends a poll in progress, and after the join
// this thread may touch running. Handles leave the multi handle before they are cleaned up, and
// the multi handle goes last.
Core::~Core() {
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  Wake();
  if (worker.joinable()) worker.join();
  for (auto& run : running) curl_multi_remove_handle(multi, run.easy);
  running.clear();
  curl_multi_cleanup(multi);
}

void Core::Start() {
  // The caller holds the mutex. A new worker takes it first in Loop, so it sees the queue after
  // Submit has filled it.
  if (!worker.joinable()) worker = std::thread([this] { Loop(); });
}

void Core::Wake() { curl_multi_wakeup(multi); }

void Core::Complete(const std::shared_ptr<Transfer>& transfer, WebResult result) {
  // Checked here to spare a useless post and again inside the posted step, because the request may
  // be disposed in between. The step also yields to a result NoticeShutdown has already set.
  if (!transfer->disposed) {
    transfer->home.Post([transfer, result = std::move(result)]() mutable {
      if (transfer->disposed || transfer->done) return;
      transfer->result = std::move(result);
      transfer->done = true;
    });
  }
  // Comes after the post: if posting throws, the count is still due, and Fail settles it.
  --active;
}

// Prepares the handle for one hop, the first or a redirected one, and clears what the last answer
// left behind. Returns false when the deadline has already passed.
bool Core::Configure(Running& run) {
  CURL* easy = run.easy;
  curl_easy_setopt(easy, CURLOPT_URL, run.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &run);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, run.error);
  // Keeps curl from using signals for its time-outs, which does not suit a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Repeats the scheme rule inside curl. The list is the same for each hop, so it is Refusal that
  // bars a package request from being redirected to a file.
  curl_easy_setopt(
      easy, CURLOPT_PROTOCOLS_STR,
      run.transfer->rules == AddressRules::kPackaged ? "http,https,file" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, after a check
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &run);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &run);
  if (run.post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying the bytes. The size is passed separately because the
    // body may contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, run.transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(run.transfer->body.size()));
  } else {
    // Needed on a reused handle too: it turns a POST that was redirected back into a GET.
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, run.headers);
  if (run.deadline) {
    // Each hop gets what is left: with a 5 s time-out and 2 s spent, the next hop gets about 3000
    // ms. Zero must not be passed on, as curl takes it for no limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*run.deadline - Clock::now());
    if (left.count() <= 0) return false;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  }
  // Bytes of a redirect's own body must not count towards the next answer or end up in it, so the
  // counters, buffer, file and error texts start over.
  run.error[0] = '\0';
  run.writeError.clear();
  run.outOfMemory = false;
  run.body.clear();
  run.received = 0;
  if (run.file) run.file->Restart();
  run.statusLine.clear();
  run.lastData = Clock::now();
  return true;
}

void Core::Begin(const std::shared_ptr<Transfer>& transfer, const WebSettings& current) {
  if (std::string refusal = Refusal(transfer->url, false, transfer->rules); !refusal.empty()) {
    // No BodyFile exists yet at this point to remove an older file of that name, so it is done by
    // hand.
    if (!transfer->saveTo.empty()) ::unlink(transfer->saveTo.c_str());
    Complete(transfer, Failure(0, std::move(refusal)));
    return;
  }
  // Package entries are read whole on the worker without curl, and never enter running.
  if (transfer->url.starts_with(kJarPrefix)) {
    WebResult result = ReadJar(transfer->url, transfer->maxBodyBytes);
    if (!transfer->saveTo.empty()) result = SaveWhole(std::move(result), transfer->saveTo);
    Complete(transfer, std::move(result));
    return;
  }
  // Listed before it is set up, so that Fail finds and drops the entry if a later step throws.
  Running& run = running.emplace_back();
  run.transfer = transfer;
  run.url = transfer->url;
  run.post = transfer->post;
  run.maxBody = transfer->maxBodyBytes;
  if (!transfer->saveTo.empty()) run.file.emplace(transfer->saveTo);
  run.stall = current.stallTimeout;
  if (transfer->timeoutSeconds > 0) {
    // With the default second of 1000 ms, a time-out of 5 gives 5 s; with a second of 10 ms it
    // gives 50 ms.
    run.deadline = Clock::now() + current.secondLength * transfer->timeoutSeconds;
  }
  run.easy = curl_easy_init();
  if (!current.caFile.empty()) curl_easy_setopt(run.easy, CURLOPT_CAINFO, current.caFile.c_str());
  if (transfer->post) {
    run.headers =
        curl_slist_append(run.headers, ("Content-Type: " + transfer->contentType).c_str());
    // An empty value removes the Expect header, which curl may otherwise add to a POST and then
    // wait for the server's go-ahead.
    run.headers = curl_slist_append(run.headers, "Expect:");
  }
  Configure(run);
  curl_multi_add_handle(multi, run.easy);
}

template <class Step>
void Core::Contain(const std::shared_ptr<Transfer>& transfer, Step&& step) noexcept {
  try {
    step();
    return;
  } catch (const std::exception& e) {
    Fail(transfer, e.what());
  } catch (...) {
    Fail(transfer, "unknown error");
  }
}

void Core::Fail(const std::shared_ptr<Transfer>& transfer, const char* why) noexcept {
  try {
    // The failed step may have dropped its entry already, for instance when Complete threw inside
    // Finish. Then there is nothing to drop, and just the failure is posted.
    auto it = std::find_if(running.begin(), running.end(),
                           [&](const Running& r) { return r.transfer == transfer; });
    if (it != running.end()) Drop(it);
    Complete(transfer, Failure(0, why));
  } catch (...) {
    // Not even the failure could be recorded: the transfer ends without a result.
    --active;
  }
}

void Core::Drop(std::list<Running>::iterator it) {
  curl_multi_remove_handle(multi, it->easy);
  running.erase(it);
}

void Core::Finish(std::list<Running>::iterator it, WebResult result) {
  // Copied because Drop destroys the entry that holds it. Dropping first also means a failed
  // transfer's partial file is gone before the failure is posted.
  std::shared_ptr<Transfer> transfer = it->transfer;
  Drop(it);
  Complete(transfer, std::move(result));
}

void Core::Done(std::list<Running>::iterator it, CURLcode code) {
  // Finish destroys what this refers to, so each call to it below is followed by a return or the
  // end of the method.
  Running& run = *it;
  long status = 0;
  // Stays 0 when there was no HTTP answer, so a file address that was read well ends with ok and
  // code 0.
  curl_easy_getinfo(run.easy, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // The callbacks' own reasons come first, since curl itself would just report that writing
    // failed.
    std::string error = run.outOfMemory           ? "not enough memory for the answer"
                        : !run.writeError.empty() ? run.writeError
                        : run.error[0]            ? run.error
                                                  : curl_easy_strerror(code);
    Finish(it, Failure(status, std::move(error)));
    return;
  }
  char* location = nullptr;
  // The address curl would have followed, already made absolute from a relative one. It belongs to
  // the handle and is copied before the handle is used again.
  curl_easy_getinfo(run.easy, CURLINFO_REDIRECT_URL, &location);
  const bool redirect =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  // Other 3xx answers, or one of these without a location, go on below as ordinary answers: a 304
  // ends with ok and code 304.
  if (redirect && location) {
    std::string target = location;
    if (std::string refusal = Refusal(target, true, run.transfer->rules); !refusal.empty()) {
      Finish(it, Failure(status, std::move(refusal)));
      return;
    }
    // The tenth redirect is still followed; the eleventh fails.
    if (++run.redirects > kMaxRedirects) {
      Finish(it, Failure(status, fmt::format("more than {} redirects", kMaxRedirects)));
      return;
    }
    // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
    if (status != 307 && status != 308) run.post = false;
    run.url = std::move(target);
    // A finished handle has to leave the multi handle and be added again to start another
    // transfer.
    curl_multi_remove_handle(multi, run.easy);
    if (!Configure(run)) {
      Finish(it, Failure(0, "Operation timed out"));
      return;
    }
    curl_multi_add_handle(multi, run.easy);
    return;
  }
  if (status >= 400) {
    std::string error =
        run.statusLine.empty() ? fmt::format("HTTP error {}", status) : run.statusLine;
    Finish(it, Failure(status, std::move(error)));
    return;
  }
  // Must succeed before the result is reported, because an error on closing means the file may be
  // incomplete.
  if (run.file && !run.file->Keep()) {
    Finish(it, Failure(status, run.file->Error()));
    return;
  }
  WebResult result;
  result.ok = true;
  result.code = status;
  result.body = std::move(run.body);
  Finish(it, std::move(result));
}

void Core::Loop() {
  for (;;) {
    std::deque<std::shared_ptr<Transfer>> batch;
    WebSettings current;
    {
      // Held just long enough to take the queue and copy the settings, so that senders do not wait
      // while transfers are begun.
      std::lock_guard lock(mutex);
      if (stop) return;
      batch.swap(incoming);
      current = settings;
    }
    for (const auto& transfer : batch) {
      if (transfer->disposed) {
        --active;
        continue;
      }
      Contain(transfer, [&] { Begin(transfer, current); });
    }

    int still = 0;
    curl_multi_perform(multi, &still);
    while (CURLMsg* message = curl_multi_info_read(multi, &still)) {
      if (message->msg != CURLMSG_DONE) continue;
      Running* run = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &run);
      // Read before Done runs, because removing the handle makes the message invalid.
      CURLcode code = message->data.result;
      auto it =
          std::find_if(running.begin(), running.end(), [&](const Running& r) { return &r == run; });
      if (it != running.end()) {
        // An own reference, since Done may erase the entry while Contain still needs the transfer
        // to report an exception.
        std::shared_ptr<Transfer> transfer = it->transfer;
        Contain(transfer, [&] { Done(it, code); });
      }
    }

    // Disposed transfers end here; stalled ones fail.
    const auto now = Clock::now();
    std::chrono::milliseconds wait{250};
    for (auto it = running.begin(); it != running.end();) {
      // Taken first because the steps below may erase the current entry; other entries keep their
      // iterators.
      auto next = std::next(it);
      if (it->transfer->disposed) {
        // Nothing is posted for a disposed transfer, so Complete does not run and the count is
        // lowered here.
        Drop(it);
        --active;
      } else if (now - it->lastData >= it->stall) {
        std::shared_ptr<Transfer> transfer = it->transfer;
        Contain(transfer, [&] {
          long status = 0;
          curl_easy_getinfo(it->easy, CURLINFO_RESPONSE_CODE, &status);
          Finish(it, Failure(status, "no data received for " + DurationText(it->stall)));
        });
      } else {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(it->lastData + it->stall - now);
        // Sleeps no longer than the nearest stall: with 200 ms allowed and data 150 ms ago, left
        // is 50 and wait becomes 51. The extra millisecond makes up for the fraction cut off by
        // the cast.
        wait = std::min(wait, left + std::chrono::milliseconds(1));
      }
      it = next;
    }
    // Returns early on network activity or Wake. A wake-up sent before the poll begins is
    // remembered, so a request queued in the meantime is not left waiting.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
}

}  // namespace detail

class WebClient::Impl {
 public:
  std::shared_ptr<detail::Core> core = std::make_shared<detail::Core>();
};

namespace detail {

void Submit(const std::shared_ptr<Transfer>& transfer) {
  transfer->home = engine::Player::Current().Poster();
  auto& client = WebClient::Instance();
  std::shared_ptr<Core> core = client.impl().core;
  transfer->core = core;
  // Counted before it is queued, because the worker could otherwise finish it first and take the
  // unsigned count below zero.
  ++core->active;
  {
    std::lock_guard lock(core->mutex);
    core->incoming.push_back(transfer);
    core->Start();
  }
  core->Wake();
}

// Just wakes the worker, which acts on the disposed flag; the caller must have set that flag
// before.
void Cancel(Transfer& transfer) {
  if (auto core = transfer.core.lock()) core->Wake();
}

// Gives a sent request an outcome once its Core is gone and nobody is left to complete it, so that
// a waiting routine does not wait forever.
void NoticeShutdown(Transfer& transfer) {
  if (!transfer.core.expired()) return;
  if (!transfer.done && transfer.sent && !transfer.disposed) {
    transfer.result = Failure(0, "the web client was shut down");
    transfer.done = true;
  }
}

}  // namespace detail

WebClient& WebClient::Instance() {
  static ProcessWide<WebClient> client;
  return client.Get();
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() = default;

void WebClient::Configure(WebSettings settings) {
  std::lock_guard lock(impl_->core->mutex);
  // Begin copies the stall time and works out the deadline when it starts a transfer, so those
  // already running keep their old values.
  impl_->core->settings = std::move(settings);
}

WebSettings WebClient::Settings() const {
  std::lock_guard lock(impl_->core->mutex);
  return impl_->core->settings;
}

std::size_t WebClient::ActiveTransfers() const { return impl_->core->active.load(); }

}  // namespace platform::web
