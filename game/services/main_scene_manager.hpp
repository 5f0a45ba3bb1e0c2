#pragma once
// The boot scene's start-up step: preload an interstitial, make sure the remote
// configuration is in place, then load the level reached. While it waits the
// boot scene's loading screen shows, and `Progress` fills over the fetch timeout.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Image;
}

namespace Controllers {

class MainSceneManager : public engine::Component {
  public:
    engine::Ref<engine::Image> Progress;  // optional: the loading bar

    // Loads the level whose build index is stored under "CurrentLevel" (1 when
    // absent). A stored index that is no level of the build loads level 1.
    static void LoadSceneByFirstIndex();

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    double waited_seconds_ = 0.0;  // real time
};

}  // namespace Controllers
