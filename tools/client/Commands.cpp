#include "tools/client/Commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "tools/client/BodyTreeText.h"
#include "tools/client/EndedBurns.h"
#include "tools/client/JsonAnswer.h"
#include "tools/client/PlanDocument.h"
#include "tools/client/TerminalText.h"

namespace burnwise::client {
namespace {

constexpr char kEmptyPlan[] = "<ArrayOfManeuverData></ArrayOfManeuverData>";
constexpr char kJsonHelp[] = "print the document as JSON (numbers as numbers)";

int Failure(const std::string& what) {
  // The line may quote the server: no control character of its reaches the terminal.
  std::cerr << kClientName << ": " << TerminalSafe(what) << "\n";
  return kExitLinkFailure;
}

int Usage(const std::string& what) {
  std::cerr << kClientName << ": " << what << "\n";
  return kExitUsage;
}

// Whether the server answers this message: the code as it reads it
// ("%02d", so "1" and " 4" count).
bool Answered(const std::string& message) {
  int code = 0;
  if (std::sscanf(message.c_str(), "%02d", &code) != 1) return false;
  return code == 1 || code == 2 || code == 4 || code == 6;
}

// Sends a request and checks that the answer carries its code; the answer
// without its code digits goes to document.
int Exchange(LinkConnection& link, const std::string& code, std::string& document) {
  auto answer = link.Request(code);
  if (!answer) return Failure("no answer to \"" + code + "\": " + link.LastError());
  if (answer->compare(0, 2, code) != 0) {
    return Failure("the answer to \"" + code + "\" begins with \"" + answer->substr(0, 2) + "\"");
  }
  document = answer->substr(2);
  return kExitOk;
}

// Prints a document as it came, or as JSON.
int PrintDocument(const std::string& document, bool json) {
  if (!json) {
    PrintOut(document);
    return kExitOk;
  }
  std::string text, error;
  if (!AnswerJson(document, text, error)) return Failure(error);
  PrintOut(text);
  return kExitOk;
}

// Prints the answer's document.
int PrintRequest(LinkConnection& link, const std::string& code, bool json = false) {
  std::string document;
  if (const int rc = Exchange(link, code, document); rc != kExitOk) return rc;
  return PrintDocument(document, json);
}

// "plan get": the plan, each burn whose window has passed marked as ended
// by the date of the vessel's data ("02").
int PrintPlan(LinkConnection& link, bool json) {
  std::string plan, vessel;
  if (const int rc = Exchange(link, "04", plan); rc != kExitOk) return rc;
  if (const int rc = Exchange(link, "02", vessel); rc != kExitOk) return rc;
  const auto now = VesselMjd(vessel);
  if (!now) return Failure("the vessel's data has no date; cannot tell which burns have ended");
  return PrintDocument(json ? MarkEndedAsElements(plan, *now) : MarkEndedInXml(plan, *now), json);
}

// Checks an upload before it goes out: the server would cut it at a 0x03
// and drop a client whose message overflows its buffer.
int CheckUpload(const std::string& payload) {
  if (payload.find(kTerminator) != std::string::npos) {
    return Usage("the upload contains the byte 0x03, which ends a message");
  }
  if (payload.size() > kMaxUploadPayload) {
    return Usage("the upload has " + std::to_string(payload.size()) + " bytes; at most " +
                 std::to_string(kMaxUploadPayload) + " fit into one message");
  }
  return kExitOk;
}

// Uploads, then reads back and prints what the module now holds, which
// shows whether it took the upload.
int Upload(LinkConnection& link, const std::string& code, const std::string& payload,
           const std::string& readBack) {
  if (!link.Send(code + payload)) return Failure("upload failed: " + link.LastError());
  return PrintRequest(link, readBack);
}

// A plan upload, read back and compared with what was sent: the module
// keeps its old plan when it refuses one, and says why only in its log.
int UploadPlan(LinkConnection& link, const std::string& payload) {
  std::string document;
  const int rc = UploadVerified(link, payload, ParsePlanDocument(payload), document, std::cerr);
  PrintOut(document);
  return rc;
}

// The module flies a plan only for a vessel it has bound, and only the
// vessel request binds one: the focus vessel, as "plan burn" binds it.
int BindFocusVessel(LinkConnection& link) {
  std::string document;
  return Exchange(link, "02", document);
}

// "plan clear": an empty plan, and a read-back that shows the module took it.
int ClearPlan(LinkConnection& link) {
  if (const int rc = BindFocusVessel(link); rc != kExitOk) return rc;
  if (!link.Send(std::string("03") + kEmptyPlan)) {
    return Failure("upload failed: " + link.LastError());
  }
  std::string document;
  if (const int rc = Exchange(link, "04", document); rc != kExitOk) return rc;
  PrintOut(document);
  if (document.find("<ManeuverData") != std::string::npos) {
    return Failure("the module kept its plan");
  }
  return kExitOk;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Adds a subcommand whose callback runs body on a connected link.
CLI::App* AddLinked(CLI::App& parent, const char* name, const char* description,
                    const Connector& connect, int& exitCode,
                    std::function<int(LinkConnection&)> body) {
  CLI::App* cmd = parent.add_subcommand(name, description);
  cmd->callback([connect, &exitCode, body = std::move(body)] {
    LinkConnection link;
    exitCode = connect(link) ? body(link) : kExitLinkFailure;
  });
  return cmd;
}

// A command that prints the answer to code: as it came, or with --json
// as JSON.
CLI::App* AddPrinting(CLI::App& parent, const char* name, const char* description, const char* code,
                      const Connector& connect, int& exitCode) {
  auto json = std::make_shared<bool>(false);
  CLI::App* cmd =
      AddLinked(parent, name, description, connect, exitCode,
                [code, json](LinkConnection& link) { return PrintRequest(link, code, *json); });
  cmd->add_flag("--json", *json, kJsonHelp);
  return cmd;
}

}  // namespace

std::string EscapedXml(const std::string& text) { return Escaped(text); }

std::string TargetListDocument(const std::vector<std::string>& names) {
  std::string doc = "<ArrayOfString>";
  for (const std::string& n : names) doc += "<string>" + Escaped(n) + "</string>";
  return doc + "</ArrayOfString>";
}

CommandGroups AddLinkCommands(CLI::App& app, Connector connect, int& exitCode) {
  CommandGroups groups;

  AddLinked(app, "greeting", "connect and print the server's greeting", connect, exitCode,
            [](LinkConnection&) {
              // The connector has read and checked it already.
              std::cout << kGreeting.substr(0, kGreeting.size() - 1) << "\n";
              return kExitOk;
            });

  struct BodiesFlags {
    bool tree = false;
    bool json = false;
  };
  auto bodiesFlags = std::make_shared<BodiesFlags>();
  CLI::App* bodies = AddLinked(app, "bodies", "print the celestial-body tree (\"01\")", connect,
                               exitCode, [bodiesFlags](LinkConnection& link) {
                                 if (!bodiesFlags->tree) {
                                   return PrintRequest(link, "01", bodiesFlags->json);
                                 }
                                 std::string document, text, error;
                                 if (int rc = Exchange(link, "01", document); rc != kExitOk)
                                   return rc;
                                 if (!BodyTreeText(document, text, error)) return Failure(error);
                                 PrintOut(text);
                                 return kExitOk;
                               });
  bodies->add_flag("--tree", bodiesFlags->tree, "an indented list of names with a and e")
      ->excludes(bodies->add_flag("--json", bodiesFlags->json, kJsonHelp));

  AddPrinting(app, "vessel", "print the focus vessel's data (\"02\")", "02", connect, exitCode);

  groups.plan = app.add_subcommand("plan", "the maneuver plan");
  groups.plan->require_subcommand(1);
  auto planJson = std::make_shared<bool>(false);
  AddLinked(*groups.plan, "get", "print the stored plan (\"04\"), burns that have ended marked",
            connect, exitCode,
            [planJson](LinkConnection& link) { return PrintPlan(link, *planJson); })
      ->add_flag("--json", *planJson, kJsonHelp);
  AddLinked(*groups.plan, "clear",
            "bind the focus vessel (\"02\"), upload an empty plan (\"03\"), then print the "
            "stored plan",
            connect, exitCode, ClearPlan);
  auto file = std::make_shared<std::string>();
  CLI::App* put = groups.plan->add_subcommand(
      "put",
      "bind the focus vessel (\"02\"), upload an ArrayOfManeuverData file (\"03\"), then "
      "print the stored plan");
  put->add_option("FILE", *file, "the plan document (- for standard input)")->required();
  put->callback([connect, &exitCode, file] {
    std::ifstream in;
    if (*file != "-") in.open(*file, std::ios::binary);
    if (*file != "-" && !in) {
      exitCode = Usage("cannot read " + *file);
      return;
    }
    std::ostringstream content;
    content << (*file == "-" ? std::cin.rdbuf() : in.rdbuf());
    const std::string payload = content.str();
    if ((exitCode = CheckUpload(payload)) != kExitOk) return;
    LinkConnection link;
    if (!connect(link)) {
      exitCode = kExitLinkFailure;
      return;
    }
    exitCode = BindFocusVessel(link);
    if (exitCode == kExitOk) exitCode = UploadPlan(link, payload);
  });

  groups.targets = app.add_subcommand("targets", "the target list");
  groups.targets->require_subcommand(1);
  AddPrinting(*groups.targets, "get", "print the stored target list (\"06\")", "06", connect,
              exitCode);
  auto names = std::make_shared<std::vector<std::string>>();
  CLI::App* putTargets = groups.targets->add_subcommand(
      "put", "upload the names as the target list (\"05\"), then print the stored list");
  putTargets->add_option("NAME", *names, "target names, in order (none empties the list)");
  putTargets->callback([connect, &exitCode, names] {
    const std::string payload = TargetListDocument(*names);
    if ((exitCode = CheckUpload(payload)) != kExitOk) return;
    LinkConnection link;
    exitCode = connect(link) ? Upload(link, "05", payload, "06") : kExitLinkFailure;
  });

  auto raw = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* rawCmd = AddLinked(
      app, "raw", "send CODE and PAYLOAD as one message; print the answer if one is due", connect,
      exitCode, [raw](LinkConnection& link) {
        // Sent as given, unchecked: raw is for probing the server.
        const std::string message = raw->first + raw->second;
        if (!Answered(message)) {
          return link.Send(message) ? kExitOk : Failure("send failed: " + link.LastError());
        }
        auto answer = link.Request(message);
        if (!answer) return Failure("no answer: " + link.LastError());
        PrintOut(*answer);
        return kExitOk;
      });
  rawCmd->add_option("CODE", raw->first, "the command code, sent as given")->required();
  rawCmd->add_option("PAYLOAD", raw->second, "the rest of the message");

  return groups;
}

}  // namespace burnwise::client
