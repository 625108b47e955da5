// The target list on the link: uploads ("05") and answers ("06").
#pragma once

#include <string>

class BurnwiseCore;
struct LinkServer;

// Reads an ArrayOfString upload (parsed in place) and, only when all of it
// is good, replaces the stored targets as a whole under the store lock.
// False, with error saying what was wrong and the targets unchanged,
// otherwise.
bool ParseTargets(BurnwiseCore& core, char* text, std::string& error);

// Prints the stored targets into the answer buffer and completes the
// answer. Holds the store lock until the answer is printed: the document
// references the stored names.
void AnswerTargets(BurnwiseCore& core, LinkServer& link);
