#include "data/GameConfig.h"

#include "platform/Text.h"

namespace game {

const char* GameTitle() {
    return CP932("ORVEL サンプルゲーム");
}
const char* MakerName() {
    return CP932("ORVEL");
}
const char* MakerWebAddress() {
    return "https://example.org/orvel/";
}

} // namespace game
