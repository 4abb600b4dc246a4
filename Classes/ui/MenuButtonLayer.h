/*
 * Declares a layer that turns a list of button records into a column or a row and passes the tag
 * of the touched one to its parent layer. Type, spacing and start offset are read when a button is
 * added, so set them first; later changes leave placed buttons where they are.
 */
#pragma once
#include <vector>

#include "engine/Scene.h"
#include "ui/CellInfo.h"

// A bar of buttons in a column or a row; a touched button goes to the main-menu layer.
class MenuButtonLayer : public eng::Layer {
public:
    static constexpr int kTag = 43;
    static MenuButtonLayer* create(const eng::Size& size);
    bool init(const eng::Size& size);

    void SetParentLayer(eng::Node* layer) { m_pParentLayer = layer; }
    void SetDistanceValue(float d) { m_fDistance = d; }
    // 1 is a column and 2 a row; another value leaves the node's position as it was.
    void SetMenuType(int t) { m_nMenuType = t; }
    void SetPostionType(int t) { m_nPositionType = t; }
    void SetStartPostionValue(float s) { m_fStart = s; }
    void SetBackground(const char* file);
    void SetDialogBackground(const char* name, bool fromFrameCache);
    void AddDialogPhoto(const char* name, bool fromFrameCache, const eng::Vec2& pos, int tag);
    void AddEditBox(eng::Node* box, const eng::Vec2& pos, int tag);
    void AddMenuButton(_CellInfo* record, int tag);
    void AddEffect(eng::Node* effect, int tag, int skip);
    void update(float) override {}

protected:
    int m_nZOrder = 0;
    float m_fDistance = 200;

private:
    bool TouchBegan(eng::Touch* t);
    void TouchEnded(eng::Touch* t);
    _CellInfo* buttonAt(eng::Touch* t) const;

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    eng::Size m_size;
    int m_nMenuType = 1;
    // Read again on every touch, so each record must stay valid while the bar can be touched.
    std::vector<_CellInfo*> m_buttons;  // not owned
    int m_nPositionType = 0;
    float m_fStart = 0;
    eng::Node* m_pParentLayer = nullptr;
};
