#include "protocol/TargetMessages.h"

#include <list>

#include "plan/PlanStore.h"
#include "protocol/AnswerDocument.h"
#include "protocol/UploadEntries.h"
#include "xml/XmlDocument.h"

namespace {

constexpr char kRoot[] = "ArrayOfString";
constexpr char kEntry[] = "string";

// What a name must not hold beyond what XML does not allow (the upload's
// reader refuses those): line breaks and double quotes, which a scenario
// value cannot hold. A host writing the TARGETS line as given would start
// new lines of the client's choosing at a line break, and the line keeps
// each name between double quotes. Tabs are text.
const char* Unstorable(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\n' || text[i] == '\r') return "a line break";
    if (text[i] == '"') return "a double quote";
  }
  return nullptr;
}

}  // namespace

bool ParseTargets(char* text, std::list<std::string>& names, std::string& error) {
  names.clear();
  return ReadUploadEntries(text, error, [&](const XmlNode& entry, int index) {
    if (entry.type() != rapidxml::node_element) {
      error = "text directly inside the root";
      return false;
    }
    if (const char* what = Unstorable(entry.value(), entry.value_size())) {
      error = "name " + std::to_string(index) + " has " + what;
      return false;
    }
    names.emplace_back(entry.value(), entry.value_size());
    return true;
  });
}

void AnswerTargets(PlanStore& store, LinkServer& link) {
  const auto lock = store.Lock();
  AnswerDocument(link, [&](XmlDocument& doc) {
    XmlNode* root = doc.allocate_node(rapidxml::node_element, kRoot);
    for (const std::string& name : store.targets) {
      root->append_node(
          doc.allocate_node(rapidxml::node_element, kEntry, name.c_str(), 0, name.size()));
    }
    doc.append_node(root);
  });
}
