// libcurl loaded on its first call: not mapped before it, and every call
// after it reaching the real function with its arguments intact, whatever
// their type. This binary does not link libcurl; the transfers use file://
// URLs, so no network is involved.
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// RTLD_NOLOAD gives a handle only when the library is already in the process, so asking does not
// load it.
bool CurlMapped() {
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);  // the reference RTLD_NOLOAD took
  return handle != nullptr;
}

// libcurl may deliver a body in several pieces, so each is appended. Returning another count than
// the bytes offered would make the transfer fail as a write error.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Gives each test a ten-byte file and a handle set to read it into body_. The handle keeps a
// pointer to body_, so that string must outlive the transfers.
class CurlOnDemandTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing a file.
    path_ = std::filesystem::temp_directory_path() / ("curl-on-demand-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the digits are written out
    // before a transfer reads them.
    std::ofstream(path_) << "0123456789";
    url_ = "file://" + path_.string();
    curl_ = curl_easy_init();
    ASSERT_NE(curl_, nullptr);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str()), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_), CURLE_OK);
  }
  void TearDown() override {
    // This runs even when an assertion in SetUp failed; curl_easy_cleanup accepts the null handle
    // that may then be left.
    curl_easy_cleanup(curl_);
    std::filesystem::remove(path_);
  }

  std::filesystem::path path_;
  std::string url_;
  std::string body_;
  CURL* curl_ = nullptr;
};

TEST(CurlOnDemand, LibcurlIsMappedAtTheFirstCallOnly) {
  // Holds only while nothing in this process has called libcurl, so this test has to run before
  // the others.
  EXPECT_FALSE(CurlMapped());
  curl_slist* list = curl_slist_append(nullptr, "X-Test: 1");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->data, "X-Test: 1");
  curl_slist_free_all(list);
  EXPECT_TRUE(CurlMapped());
}

// Each option type (long, object pointer, function pointer, curl_off_t) is
// passed on as what it is: the transfer shows the option took effect.
TEST_F(CurlOnDemandTransfer, OptionsOfEveryTypeTakeEffect) {
  struct Case {
    const char* name;
    CURLoption option;
    enum { kLong, kOffT } type;
    long value;
    std::string body;
  };
  // The first case sets an option to its default and shows the whole file; the others must change
  // that result. Resuming from 7 skips "0123456" and leaves "789".
  const std::vector<Case> cases = {
      {"no option beyond URL, write function and write data", CURLOPT_VERBOSE, Case::kLong, 0, "0123456789"},
      {"long: resume from 7", CURLOPT_RESUME_FROM, Case::kLong, 7, "789"},
      {"long: no body", CURLOPT_NOBODY, Case::kLong, 1, ""},
      {"curl_off_t: resume from 4", CURLOPT_RESUME_FROM_LARGE, Case::kOffT, 4, "456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body_.clear();
    // Clears the options of the case before: a leftover no-body setting would empty the body of
    // the next one. The URL and write settings go too, so they are set again.
    curl_easy_reset(curl_);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str()), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_), CURLE_OK);
    // curl_easy_setopt is variadic, so the compiler does not convert the argument to what the
    // option expects; each branch must pass the exact type.
    const CURLcode set = c.type == Case::kLong ? curl_easy_setopt(curl_, c.option, c.value)
                                               : curl_easy_setopt(curl_, c.option, static_cast<curl_off_t>(c.value));
    ASSERT_EQ(set, CURLE_OK);
    ASSERT_EQ(curl_easy_perform(curl_), CURLE_OK);
    EXPECT_EQ(body_, c.body);
  }
}

TEST_F(CurlOnDemandTransfer, InformationComesBackThroughThePointerGiven) {
  ASSERT_EQ(curl_easy_perform(curl_), CURLE_OK);
  // The string stays owned by the handle, so the test does not free it.
  char* effective = nullptr;
  ASSERT_EQ(curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &effective), CURLE_OK);
  EXPECT_STREQ(effective, url_.c_str());
  // Starts at a value the transfer cannot give, so an unwritten result would not pass for the
  // file's 10 bytes.
  curl_off_t size = -1;
  ASSERT_EQ(curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
  EXPECT_EQ(size, 10);
}

TEST_F(CurlOnDemandTransfer, FailuresAreLibcurlsOwn) {
  // Leaves file out of the allowed protocols, so the fixture's own URL is refused before Collect
  // gets a byte.
  ASSERT_EQ(curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https"), CURLE_OK);
  const CURLcode refused = curl_easy_perform(curl_);
  EXPECT_EQ(refused, CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_STREQ(curl_easy_strerror(refused), "Unsupported protocol");
  EXPECT_EQ(body_, "");
}

struct LockCounts {
  int locks = 0;
  int unlocks = 0;
};

// These only count and lock nothing, which is enough with a single thread using the share.
void Lock(CURL*, curl_lock_data, curl_lock_access, void* counts) { ++static_cast<LockCounts*>(counts)->locks; }
void Unlock(CURL*, curl_lock_data, void* counts) { ++static_cast<LockCounts*>(counts)->unlocks; }

// Sharing takes an int, the lock functions are functions and their data a
// pointer; attaching the share to a handle takes its lock.
TEST(CurlOnDemand, ShareOptionsOfEveryTypeTakeEffect) {
  CURLSH* share = curl_share_init();
  ASSERT_NE(share, nullptr);
  // Must outlive the share, as libcurl passes its address to the lock functions.
  LockCounts counts;
  ASSERT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE), CURLSHE_OK);
  ASSERT_EQ(curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Lock), CURLSHE_OK);
  ASSERT_EQ(curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Unlock), CURLSHE_OK);
  ASSERT_EQ(curl_share_setopt(share, CURLSHOPT_USERDATA, &counts), CURLSHE_OK);
  // The enum's end marker is no kind of data to share, so the refusal shows that the int arrived
  // and that the error came back.
  EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, static_cast<int>(CURL_LOCK_DATA_LAST)), CURLSHE_BAD_OPTION);
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_SHARE, share), CURLE_OK);
  EXPECT_GT(counts.locks, 0);
  EXPECT_EQ(counts.locks, counts.unlocks);
  // The handle goes first: a share still attached to one is not freed and reports that it is in
  // use.
  curl_easy_cleanup(curl);
  EXPECT_EQ(curl_share_cleanup(share), CURLSHE_OK);
}

TEST(CurlOnDemand, UrlFunctionsReachTheRealParser) {
  CURLU* url = curl_url();
  ASSERT_NE(url, nullptr);
  ASSERT_EQ(curl_url_set(url, CURLUPART_URL, "https://example.test:8443/a/b?x=1", 0), CURLUE_OK);
  char* host = nullptr;
  ASSERT_EQ(curl_url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
  EXPECT_STREQ(host, "example.test");
  // curl_url_get allocates the string it hands out, and the caller must release it with curl_free.
  curl_free(host);
  const CURLUcode bad = curl_url_set(url, CURLUPART_PORT, "port", 0);
  EXPECT_EQ(bad, CURLUE_BAD_PORT_NUMBER);
  EXPECT_STREQ(curl_url_strerror(bad), "Port number was not a decimal number between 0 and 65535");
  curl_url_cleanup(url);

  CURL* curl = curl_easy_init();
  // A length of 0 makes libcurl measure the string itself.
  char* escaped = curl_easy_escape(curl, "a b&c", 0);
  EXPECT_STREQ(escaped, "a%20b%26c");
  curl_free(escaped);
  curl_easy_cleanup(curl);
}

TEST(CurlOnDemand, DatesReachTheRealParser) {
  // The result is in seconds since the start of 1970 in UTC, and -1 reports text that cannot be
  // parsed.
  EXPECT_EQ(curl_getdate("Sun, 06 Nov 1994 08:49:37 GMT", nullptr), 784111777);
  EXPECT_EQ(curl_getdate("not a date", nullptr), -1);
}

}  // namespace
