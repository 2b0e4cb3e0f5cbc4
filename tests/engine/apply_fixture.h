// EngineTest, Row: a face table in memory and a clean engine for every test.
#pragma once
// A face table in memory, a clean engine and a scripted desktop for every test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/model.h"
#include "engine/random.h"
#include "platform/conv.h"
#include "platform/testing/scripted.h"

namespace applytest {

struct Row {
    std::string h, k, l, d;
};

inline std::vector<Row> cubeRows(const std::string& d = "1") {
    return {{"1", "0", "0", d},  {"-1", "0", "0", d}, {"0", "1", "0", d},
            {"0", "-1", "0", d}, {"0", "0", "1", d},  {"0", "0", "-1", d}};
}

inline void fill(links::MemoryGrid& grid, const std::vector<Row>& rows, int32_t colour = 0xFFFF00) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        grid.setFace(static_cast<int>(i) + 1, rows[i].h, rows[i].k, rows[i].l, rows[i].d, colour);
}

inline mBFDHQV4::CellArray cubicCell(float a = 5) {
    return {a, a, a, 90, 90, 90};
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mBFDHQV4::resetEngine();
        links::resetLinks();
        mRandom::resetRnd();
        mBFDHQV4::setBFDHDialog(nullptr);
        links::editorState().grid = &grid;
        links::mainWindow().doneEditCell = [this] { ++doneEditCalls; };
    }
    void TearDown() override {
        mBFDHQV4::setBFDHDialog(nullptr);
        links::resetLinks();
    }
    // Applies the table to a cell, the way the editor's recomputation does.
    void apply(const std::vector<Row>& rows, int16_t autoAdjust,
               mBFDHQV4::CellArray cell = cubicCell()) {
        fill(grid, rows);
        mBFDHQV4::applyEditorFaces(cell, grid, autoAdjust);
    }
    std::string status() const { return s.frame.panelText(1); }

    platform::testing::Scripted s;
    links::MemoryGrid grid;
    int doneEditCalls = 0;
};

}  // namespace applytest
