#include "link/TargetMessages.h"

#include <list>

#include "core/BurnwiseCore.h"
#include "link/AnswerDocument.h"
#include "link/XmlDocument.h"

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

bool ParseTargets(BurnwiseCore& core, char* text, std::string& error) {
  XmlDocument doc;
  const UploadResult upload = ParseUpload(doc, text);
  if (!upload) {
    error = upload.Message();
    return false;
  }
  const XmlNode* root = upload.root;
  std::list<std::string> names;
  int index = 0;
  for (const XmlNode* child = root->first_node(); child; child = child->next_sibling()) {
    ++index;
    if (child->type() != rapidxml::node_element) {
      error = "text directly inside the root";
      return false;
    }
    if (const char* what = Unstorable(child->value(), child->value_size())) {
      error = "name " + std::to_string(index) + " has " + what;
      return false;
    }
    names.emplace_back(child->value(), child->value_size());
  }
  const auto lock = core.LockStore();
  core.ClearTargets();
  // Moving the parsed nodes over cannot fail halfway, as copying could.
  core.targets.splice(core.targets.end(), names);
  return true;
}

void AnswerTargets(BurnwiseCore& core, LinkServer& link) {
  const auto lock = core.LockStore();
  AnswerDocument(link, [&](XmlDocument& doc) {
    XmlNode* root = doc.allocate_node(rapidxml::node_element, kRoot);
    for (const std::string& name : core.targets) {
      root->append_node(
          doc.allocate_node(rapidxml::node_element, kEntry, name.c_str(), 0, name.size()));
    }
    doc.append_node(root);
  });
}
