/*
 * Keeps the one scene link in effect, starting with a built-in default, and lets nested guards
 * swap it and restore the previous one.
 */
#include "state/scene_link.h"

namespace tessel {
namespace {

TKivgSceneLink defaultLink;
TKivgSceneLink* installed = &defaultLink;

}  // namespace

TKivgSceneLink& Scenes() {
  return *installed;
}

void SetSceneLink(TKivgSceneLink* link) {
  installed = link ? link : &defaultLink;
}

TKivgSceneLinkGuard::TKivgSceneLinkGuard(TKivgSceneLink& link) : previous_(&Scenes()) {
  SetSceneLink(&link);
}

TKivgSceneLinkGuard::~TKivgSceneLinkGuard() {
  SetSceneLink(previous_);
}

}  // namespace tessel
