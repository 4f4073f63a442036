#pragma once
// Canvas children that the back button's and the focus tests both put beside their own buttons: two
// tagged back buttons (the second drawn last, each telling the probe its name) and a third switched off.

namespace app::test {

inline constexpr const char* kBackButtons =
    R"({"name": "BackA", "tag": "BackButton", "components": [{"type": "Rect", "position": [-800, -450], "size": [100, 100]},
              {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "backA"}]}]},
            {"name": "BackB", "tag": "BackButton", "components": [{"type": "Rect", "position": [-650, -450], "size": [100, 100]},
              {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "backB"}]}]},
            {"name": "BackC", "tag": "BackButton", "active": false, "components": [{"type": "Rect", "size": [100, 100]},
              {"type": "Image"}, {"type": "Button"}]})";

}  // namespace app::test
