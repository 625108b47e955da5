// The common frame of every answer: one document, printed behind the
// code bytes and handed to the worker.
#pragma once

#include <functional>

#include "xml/XmlDocument.h"
#include "xml/XmlWriter.h"

struct LinkServer;

// Runs build on a fresh document (it appends the root, or nothing for an
// empty document), prints it into the answer buffer and completes the
// answer. A failure while building is logged and answered with an empty
// document, so the client is never left waiting.
void AnswerDocument(LinkServer& link, const std::function<void(XmlDocument&)>& build);

// The same for an answer written straight into the buffer: write gets a
// writer behind the code bytes; a failure while writing drops what was
// written and answers with an empty document.
void AnswerText(LinkServer& link, const std::function<void(XmlWriter&)>& write);
