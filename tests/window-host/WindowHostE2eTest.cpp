// BurnwiseDlg end to end: simhost loads the module, the module loads a test
// application (a C# program, copied into the private root as
// Burnwise/BurnwiseApp.exe), and the console plays the pilot: "cmd Burnwise"
// uses the custom command, "window ..." acts on dialogs, "windows" lists
// them. The application records every call in Burnwise/calls.log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/Regex.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct WindowLine {
  std::string handle, parent, className, style;
  std::string rect;  // screen: left top right bottom
  int clientWidth = 0, clientHeight = 0;
  bool visible = false;
  std::string text;
};

// One simhost run with BurnwiseDlg and the given application (none: no file).
class HostedRun {
 public:
  HostedRun(const std::string& app, const std::vector<std::string>& script)
      : sim_(SimProcess::Options{{"--modules", "BurnwiseDlg", "--fast"},
                                 // The managed runtime is never shut down; under the address
                                 // sanitizer its memory would be reported as leaked at exit.
                                 {{"ASAN_OPTIONS", "detect_leaks=0"}},
                                 [&](const fs::path& root) { Prepare(root, app, script); }}) {}

  fs::path AppFolder() const { return sim_.Root() / "Burnwise"; }
  std::vector<std::string> Calls() const { return ReadLines(AppFolder() / "calls.log"); }
  std::vector<std::string> CallsFrom(size_t from) const {
    auto all = Calls();
    return from < all.size() ? std::vector<std::string>(all.begin() + from, all.end())
                             : std::vector<std::string>{};
  }
  bool WaitForCall(const std::string& line) {
    return PollUntil([&] {
      auto calls = Calls();
      return std::find(calls.begin(), calls.end(), line) != calls.end();
    });
  }
  std::vector<std::string> BridgeLog() const {
    std::vector<std::string> mine;
    for (const auto& l : sim_.LogLines()) {
      if (l.rfind("BurnwiseDlg:", 0) == 0) mine.push_back(l);
    }
    return mine;
  }

  // Sends one console line and waits for the line that ends its answer.
  std::vector<std::string> Console(const std::string& line, const std::string& done) {
    size_t from = sim_.Output().size();
    EXPECT_TRUE(sim_.Send(line));
    EXPECT_TRUE(sim_.WaitForOutput(done, 20000ms, from)) << line;
    auto out = sim_.Output();
    return std::vector<std::string>(out.begin() + static_cast<long>(from), out.end());
  }
  void UseCommand() { Console("cmd Burnwise", "^cmd: Burnwise done$"); }
  void Window(const std::string& action, const std::string& handle, const std::string& more = "") {
    Console("window " + action + " " + handle + more,
            "^window " + action + " " + handle + " done$");
  }
  std::vector<WindowLine> Windows() {
    static const Regex re(
        R"(^window (0x[0-9a-f]+) parent (0x[0-9a-f]+) class (\S+) style (0x[0-9a-f]+) exstyle )"
        R"(0x[0-9a-f]+ rect (-?\d+) (-?\d+) (-?\d+) (-?\d+) client (\d+) (\d+) visible ([01]) )"
        R"re(text "(.*)"$)re");
    std::vector<WindowLine> list;
    for (const auto& line : Console("windows", R"(^windows: \d+$)")) {
      const auto found = re.MatchGroups(line);
      if (!found) continue;
      const Regex::Groups& m = *found;
      WindowLine w;
      w.handle = m[1], w.parent = m[2], w.className = m[3], w.style = m[4];
      w.rect = m[5] + ' ' + m[6] + ' ' + m[7] + ' ' + m[8];
      w.clientWidth = std::stoi(m[9]), w.clientHeight = std::stoi(m[10]);
      w.visible = m[11] == "1";
      w.text = m[12];
      list.push_back(w);
    }
    return list;
  }
  // The handle the application recorded for its window NAME.
  std::string HandleOf(const std::string& name) {
    static const Regex re("^create (\\S+) (0x[0-9a-f]+)$");
    for (const auto& l : Calls()) {
      const auto m = re.MatchGroups(l);
      if (m && (*m)[1] == name) return (*m)[2];
    }
    ADD_FAILURE() << "no window " << name;
    return "";
  }
  int Stop() { return sim_.Stop(); }

 private:
  static void Prepare(const fs::path& root, const std::string& app,
                      const std::vector<std::string>& script) {
    // The built root carries the sample planning program; these runs bring their own.
    fs::remove_all(root / "Burnwise");
    fs::create_directories(root / "Burnwise");
    if (!app.empty()) {
      fs::copy_file(fs::path(BURNWISE_TEST_APPS) / (app + ".exe"),
                    root / "Burnwise" / "BurnwiseApp.exe");
    }
    std::ofstream out(root / "Burnwise" / "script.txt");
    for (const auto& l : script) out << l << '\n';
  }

  SimProcess sim_;
};

const WindowLine* Find(const std::vector<WindowLine>& list, const std::string& handle) {
  for (const auto& w : list) {
    if (w.handle == handle) return &w;
  }
  return nullptr;
}

const WindowLine* DialogHosting(const std::vector<WindowLine>& list, const std::string& child) {
  const WindowLine* c = Find(list, child);
  return c != nullptr ? Find(list, c->parent) : nullptr;
}

TEST(WindowHostE2e, FunctionsThenWrapperThenInitAtStartAndOpenAtEveryUse) {
  HostedRun run("HostedApp", {});
  ASSERT_TRUE(run.WaitForCall("Init"));
  for (int i = 0; i < 3; ++i) run.UseCommand();
  EXPECT_THAT(run.Calls(),
              ElementsAre("set CreateDialogFunction nonzero", "set CloseDialogFunction nonzero",
                          "set Wrapper nonzero", "Init", "Open", "Open", "Open"));
  EXPECT_THAT(run.BridgeLog(), IsEmpty());
  EXPECT_EQ(run.Stop(), 0);
}

// A 400 x 300 window at (200, 150): its dialog is that rectangle widened by
// a caption frame (3 px border, 23 px caption), and the dialog's client
// area is what its sizing frame (8 px) and tool caption (17 px) leave.
TEST(WindowHostE2e, TheWindowBecomesAChildOfADialogSizedAroundIt) {
  HostedRun run("HostedApp", {"create A 0x00CF0000 200 150 400 300 Burn planner; host A"});
  ASSERT_TRUE(run.WaitForCall("Init"));
  run.UseCommand();
  std::string a = run.HandleOf("A");
  auto list = run.Windows();
  ASSERT_EQ(list.size(), 2u);
  const WindowLine* d = DialogHosting(list, a);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->className, "#32770");
  EXPECT_EQ(d->parent, "0x0");
  EXPECT_EQ(d->style, "0x90cc0844");
  EXPECT_EQ(d->rect, "197 124 603 453");
  EXPECT_EQ(d->clientWidth, 390);
  EXPECT_EQ(d->clientHeight, 296);
  EXPECT_TRUE(d->visible);
  EXPECT_EQ(d->text, "Burn planner");
  const WindowLine* w = Find(list, a);
  EXPECT_EQ(w->style, "0x50cf0000");  // its own bits, WS_CHILD and WS_VISIBLE
  EXPECT_TRUE(w->visible);

  EXPECT_THAT(run.CallsFrom(4),
              ElementsAre("Open", "create A " + a, "msg A WM_SHOWWINDOW 1",
                          "msg A WM_SIZING 8 rect 0 0 390 296", "msg A WM_ACTIVATE 1 0x0"));
}

TEST(WindowHostE2e, TwoHostedWindowsGetOnlyTheirOwnMessages) {
  HostedRun run("HostedApp", {"create A 0x00CF0000 10 40 300 200 Alpha; host A",
                              "create B 0x00CF0000 400 40 300 200 Beta; host B"});
  ASSERT_TRUE(run.WaitForCall("Init"));
  run.UseCommand();
  size_t mark = run.Calls().size();
  run.UseCommand();
  std::string a = run.HandleOf("A"), b = run.HandleOf("B");
  auto list = run.Windows();
  ASSERT_EQ(list.size(), 4u);
  std::string d1 = DialogHosting(list, a)->handle, d2 = DialogHosting(list, b)->handle;
  ASSERT_NE(d1, d2);
  EXPECT_EQ(DialogHosting(list, b)->text, "Beta");
  // While the second dialog opens, the first one's deactivation goes to the
  // window being hosted: the pending window answers every lookup.
  EXPECT_THAT(run.CallsFrom(mark),
              ElementsAre("Open", "create B " + b, "msg B WM_SHOWWINDOW 1",
                          "msg B WM_SIZING 8 rect 0 0 290 196", "msg B WM_ACTIVATE 0 " + d2,
                          "msg B WM_ACTIVATE 1 " + d1));

  mark = run.Calls().size();
  run.Window("activate", d1);
  run.Window("size", d1, " 2 0 0 900 900");
  run.Window("close", d2);
  EXPECT_THAT(
      run.CallsFrom(mark),
      ElementsAre("msg B WM_ACTIVATE 0 " + d1, "msg A WM_ACTIVATE 1 " + d2,
                  "msg A WM_SIZING 2 rect 0 0 290 196", "msg B WM_CLOSE", "msg B WM_DESTROY"));
  list = run.Windows();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(Find(list, d2), nullptr);
  EXPECT_NE(Find(list, a), nullptr);

  // The drag took effect after the message: the next one carries the new size.
  mark = run.Calls().size();
  run.Window("size", d1, " 8 0 0 500 400");
  EXPECT_THAT(run.CallsFrom(mark), ElementsAre("msg A WM_SIZING 8 rect 0 0 884 867"));
  run.Window("close", d1);
  EXPECT_THAT(run.Windows(), IsEmpty());
  EXPECT_EQ(run.Stop(), 0);
}

// Hosting a window twice moves it into a second dialog; its close closes
// only that one, and the first dialog stays open.
TEST(WindowHostE2e, HostingTwiceThenClosingLeavesTheFirstDialog) {
  HostedRun run("HostedApp", {"create A 0x00CF0000 100 100 300 200 Twice; host A", "host A",
                              "close A", "close A"});
  ASSERT_TRUE(run.WaitForCall("Init"));
  run.UseCommand();
  std::string a = run.HandleOf("A");
  std::string d1 = DialogHosting(run.Windows(), a)->handle;
  run.UseCommand();
  auto list = run.Windows();
  ASSERT_EQ(list.size(), 3u);
  std::string d2 = DialogHosting(list, a)->handle;
  EXPECT_NE(d1, d2);
  EXPECT_TRUE(Find(list, d1)->visible);

  run.UseCommand();
  list = run.Windows();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].handle, d1);
  EXPECT_EQ(list[0].text, "Twice");
  run.UseCommand();  // not hosted any more: nothing to close
  EXPECT_EQ(run.Windows().size(), 1u);
  EXPECT_THAT(run.BridgeLog(), IsEmpty());
  EXPECT_EQ(run.Stop(), 0);
}

TEST(WindowHostE2e, ALongTitleIsCutTo1023Characters) {
  HostedRun run("HostedApp", {"create A 0x00CF0000 0 0 300 200 Short; longtitle A 1500; host A"});
  ASSERT_TRUE(run.WaitForCall("Init"));
  run.UseCommand();
  std::string expected;
  for (int i = 0; i < 1023; ++i) expected.push_back(static_cast<char>('0' + i % 10));
  auto list = run.Windows();
  const WindowLine* d = DialogHosting(list, run.HandleOf("A"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, expected);
}

TEST(WindowHostE2e, TheEntryTypeIsTheFirstWhoseNameEndsWithProgram) {
  HostedRun run("OrderApp", {});
  ASSERT_TRUE(run.WaitForCall("AppProgram Init"));
  run.UseCommand();
  EXPECT_THAT(
      run.Calls(),
      ElementsAre("AppProgram set CreateDialogFunction", "AppProgram set CloseDialogFunction",
                  "AppProgram set Wrapper", "AppProgram Init", "AppProgram Open"));
}

// Whatever goes wrong with the application is one log line; the host runs
// on, the command still answers, and an unbound application is not called.
TEST(WindowHostE2e, AnApplicationThatCannotBeBoundIsOneLogLine) {
  struct Case {
    const char* app;
    const char* logged;
  };
  for (
      const Case& c :
      {Case{"", R"(^BurnwiseDlg: the application .*/sim/Burnwise/BurnwiseApp\.exe was not found$)"},
       Case{
           "NoEntryApp",
           R"(^BurnwiseDlg: the application .*BurnwiseApp\.exe has no type whose name ends with Program$)"}}) {
    SCOPED_TRACE(c.app);
    HostedRun run(c.app, {});
    run.UseCommand();
    run.UseCommand();
    auto log = run.BridgeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Regex(c.logged).Matches(log[0])) << log[0];
    EXPECT_THAT(run.Calls(), IsEmpty());
    EXPECT_EQ(run.Stop(), 0);
  }
}

TEST(WindowHostE2e, AFailureInsideTheApplicationIsLoggedAndLaterCallsDoNothing) {
  HostedRun run("HostedApp", {"throw", "create A 0x00CF0000 0 0 300 200 After; host A"});
  ASSERT_TRUE(run.WaitForCall("Init"));
  run.UseCommand();
  EXPECT_THAT(run.BridgeLog(),
              ElementsAre("BurnwiseDlg: the application's Open failed: InvalidOperationException: "
                          "the script asked for a failure"));
  const size_t callsSoFar = run.Calls().size();
  run.UseCommand();
  EXPECT_THAT(run.CallsFrom(callsSoFar), IsEmpty());
  EXPECT_THAT(run.Windows(), IsEmpty());
  EXPECT_EQ(run.BridgeLog().size(), 1u);
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
}  // namespace burnwise::test
