/*
 * Answers the body and vessel requests by running the export code inside the callbacks of
 * AnswerText and AnswerDocument, which handle the buffer, failures and completion.
 */
#include "protocol/ExportAnswers.h"

#include <memory>

#include "core/BurnwiseCore.h"
#include "core/HostText.h"
#include "export/BodyTree.h"
#include "export/VesselSnapshot.h"
#include "protocol/AnswerDocument.h"

namespace {

constexpr const char* kNoFocus = "Burnwise Error: no focus vessel; vessel request answered empty";

}  // namespace

void AnswerCelestialBodies(BurnwiseCore& core, LinkServer& link, double mjd) {
  AnswerText(link, [&](XmlWriter& out) {
    // Created on the first request and kept in the core for later ones.
    if (!core.bodyTree) core.bodyTree = std::make_shared<BodyTreeCache>();
    // An empty body list still gets an (empty) answer.
    if (const CelBodyData* root = core.bodyTree->Snapshot(mjd)) WriteCelBodyData(*root, out);
  });
}

void AnswerVessel(BurnwiseCore& core, LinkServer& link, double mjd) {
  AnswerDocument(link, [&](XmlDocument& doc) {
    VesselData data{};
    if (!TakeVesselSnapshot(core, mjd, data)) {
      oapiWriteLog(HostText(kNoFocus));
      // Leaves doc without a root; AnswerDocument still prints and completes it.
      return;
    }
    doc.append_node(VesselDataElement(data, doc));
  });
}
