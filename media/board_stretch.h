#pragma once

#include "media/board.h"
#include "platform/geometry.h"

namespace tessel {

// Stretches `sourceRect` of `source` onto `destRect` of `target`, nearest neighbour (each
// destination pixel takes the source pixel its position scales down to). Parts of
// `destRect` outside the target are not written; samples outside the source read its
// nearest edge pixel. Nothing when either rectangle is empty or the source board is. `source`
// and `target` must be different boards.
void StretchBoard(TVellumBoard& target, const TRect& destRect, const TVellumBoard& source,
                  const TRect& sourceRect);

}  // namespace tessel
