// OptionPage: the "Display Options" page.
#pragma once
// The display switches of the "Display Options" page: the check-box tree Tree1 (in fr24),
// the sliders slT and slW (in fr23) and the animation speed slider slANI, and the display
// styles of the View menu. Ticks set from code never run the node-check handler; only the
// user's ticks and the toolbar (flipSwitch) do.
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "views/qt/option_hooks.h"

class QGroupBox;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace views {

class LightColors;

class OptionPage : public QObject {
    Q_OBJECT
  public:
    // Creates Tree1 in fr24 and slT, slW in fr23; takes slANI over (range, start, tip).
    // lights applies the light presets of the greyscale switch and the styles.
    OptionPage(QWidget* fr24, QGroupBox* fr23, QSlider* slANI, OptionHooks hooks,
               LightColors* lights, QObject* parent = nullptr);

    void initOptionTree();
    void Tree1_NodeCheck(int node);
    void applyDisplayStyle(int16_t n);
    void slT_Scroll();
    void slW_Scroll();
    void slANI_Scroll();
    // The toolbar's switch buttons: flip the node's tick, then handle it as a user's tick.
    void flipSwitch(int node);

    // Tick of node i (1-based); setting it from code does not run Tree1_NodeCheck.
    bool ticked(int node) const;
    void setTicked(int node, bool on);

    QTreeWidget* tree() const { return tree_; }
    QSlider* slT() const { return slT_; }
    QSlider* slW() const { return slW_; }
    QSlider* slANI() const { return slANI_; }
    QGroupBox* fr23() const { return fr23_; }
    // Height in pixels the tree needs to show every switch without scrolling.
    int allSwitchesHeight() const;
    // The text shown beside slW / slANI while dragged ("" before the first move).
    QString sliderText(const QSlider* s) const;
    // How often Tree1_NodeCheck ran.
    int nodeChecks() const { return nodeChecks_; }

  private:
    QTreeWidgetItem* node(int i) const;
    void itemChanged(QTreeWidgetItem* item);
    void showSliders();
    void showSliderText(QSlider* s, const QString& text);

    OptionHooks hooks_;
    LightColors* lights_;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* fr23_ = nullptr;
    QSlider* slT_ = nullptr;
    QSlider* slW_ = nullptr;
    QSlider* slANI_ = nullptr;
    int fromCode_ = 0;
    std::vector<bool> shownTicks_;  // ticks as last seen, by node
    int nodeChecks_ = 0;
    bool hiddenBeforeBlocks_ = false;  // "Hide Faces" before the block model was turned on
};

}  // namespace views
