/*
 * Turns a CelBodyData document into text by walking the tree depth first, each parent before its
 * children. The text is built in one string shared by the whole recursion, and the first malformed
 * element ends the walk with its message passed up unchanged.
 */
#include "tools/client/BodyTreeText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "tools/client/AnswerDocument.h"

namespace burnwise::client {
namespace {

using Node = rapidxml::xml_node<char>;

const Node* Child(const Node* parent, const char* name) {
  return parent != nullptr ? parent->first_node(name) : nullptr;
}

// A missing node reads as empty text, which strtod turns into 0, so an orbit without a or e prints
// 0 for it.
std::string Text(const Node* node) {
  return node != nullptr ? std::string(node->value(), node->value_size()) : std::string();
}

bool AppendBody(const Node& body, int depth, std::string& text, std::string& error) {
  const Node* name = Child(&body, "name");
  const Node* orbit = Child(&body, "orbit");
  if (name == nullptr || orbit == nullptr) {
    error = "a CelBodyData element lacks its name or orbit";
    return false;
  }
  text.append(static_cast<std::size_t>(depth) * 2, ' ');
  text += Text(name);
  if (depth > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "  a=%.6g m  e=%.6g",
                  std::strtod(Text(Child(orbit, "a")).c_str(), nullptr),
                  std::strtod(Text(Child(orbit, "e")).c_str(), nullptr));
    text += line;
  }
  text += '\n';
  for (const Node* c = Child(Child(&body, "children"), "CelBodyData"); c != nullptr;
       c = c->next_sibling("CelBodyData")) {
    // The depth limit in Parse bounds this recursion. After a failure, text still holds the lines
    // written so far.
    if (!AppendBody(*c, depth + 1, text, error)) return false;
  }
  return true;
}

}  // namespace

bool BodyTreeText(const std::string& document, std::string& text, std::string& error) {
  AnswerDocument answer;
  if (!answer.Parse(document, error)) return false;
  const Node* root = answer.Root();
  if (std::strcmp(root->name(), "CelBodyData") != 0) {
    error = "the answer holds no CelBodyData element";
    return false;
  }
  text.clear();
  return AppendBody(*root, 0, text, error);
}

}  // namespace burnwise::client
