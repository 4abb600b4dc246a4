#pragma once
// What the town's social popups share beyond the small-popup form: buttons with a normal and a
// pressed picture, the touch walk that puts every button back and names the one released on, and
// the calls a popup makes on the main menu's host and on the scene's pump.
#include <initializer_list>
#include <string>

#include "engine/Label.h"
#include "startflow/MenuPopupLayer.h"

class MainMenuExtLayer;

class TownPopupLayer : public MenuPopupLayer {
public:
    static constexpr eng::Color4B kInk{142, 73, 53, 255};

protected:
    // A button at the window centre plus offset, kept in the list; null when its picture is missing.
    ButtonSprite* AddPictureButton(const char* normal, const char* pressed, int id, eng::Vec2 offset, int z);
    // The first listed button under a touch, by id among ids (all buttons when ids is empty).
    ButtonSprite* TouchedButton(eng::Touch* t, std::initializer_list<int> ids = {}) const;
    // Grows the touched button; true always (the popup swallows its touches).
    bool PressTouched(eng::Touch* t, std::initializer_list<int> ids = {});
    // Every button back to its normal picture and rest scale; the id released on, or -1.
    int ReleaseTouched(eng::Touch* t);
    // A label in the system font and the popup's ink, anchored and placed, added at z.
    eng::Label* AddInkLabel(const std::string& text, float size, eng::Vec2 anchor, eng::Vec2 at, int z,
                            eng::Size box = {});

    // The main menu's host (tag 42) of the running scene, or null.
    static MainMenuExtLayer* MenuHost();
    // The close button's work: the tutorial step of kind 0 moves on, the host closes its popups.
    static void CloseThroughMenuHost();
    // A language text through the scene's pump, when the scene has one.
    static void ShowLanguageMessage(const char* key);
};
