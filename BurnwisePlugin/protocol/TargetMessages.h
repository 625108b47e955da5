// The target list on the link: uploads ("05") and answers ("06").
#pragma once

#include <list>
#include <string>

class PlanStore;
struct LinkServer;

// Reads an ArrayOfString upload (parsed in place) into names, in document
// order. False, with error saying what was wrong, when the text is not such
// a document; names is then incomplete and must not be stored. Like
// ParsePlan it takes no lock: the store locks as it takes the list.
bool ParseTargets(char* text, std::list<std::string>& names, std::string& error);

// Prints the stored targets into the answer buffer and completes the
// answer. Holds the store lock until the answer is printed: the document
// references the stored names.
void AnswerTargets(PlanStore& store, LinkServer& link);
