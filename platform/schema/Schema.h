#pragma once

// All message types of the platform schema, generated at build time from tavrix/gameapi/*.proto.
#include "tavrix/gameapi/common.pb.h"
#include "tavrix/gameapi/game-collectibles.pb.h"
#include "tavrix/gameapi/game-events.pb.h"
#include "tavrix/gameapi/game-offer.pb.h"
#include "tavrix/gameapi/game-status.pb.h"
#include "tavrix/gameapi/item-units.pb.h"
#include "tavrix/gameapi/platform.pb.h"
#include "tavrix/gameapi/tx-events.pb.h"
