// ControlTest, EventLog: the cipher control's test fixture.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/com/cipher_ids.h"
#include "platform/com/host.h"
#include "test_util.h"

// What reached the container's sink: every event with its arguments as UTF-8 text or number.
struct EventLog {
    // Text and number arguments land in separate lists, so order survives within each kind but not
    // between them. For an argument that is neither, both lists stay as they are.
    struct Event {
        com::DISPID id;
        std::vector<std::string> texts;
        std::vector<double> numbers;
    };
    std::vector<Event> events;
    int count(com::DISPID id) const {
        int n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
};

class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        lib_ = com::ServerLibrary::load(SEALKIT1_PATH, &error);
        ASSERT_TRUE(lib_) << error;
        ASSERT_EQ(lib_->createInstance(sealkid::CLSID_sealk, obj_), com::S_OK);
        // The callback writes through this fixture, so the sink must not deliver anything once the
        // fixture's members are gone. TearDown disconnects it before that.
        sink_ = com::EventSink::create(
            [this](com::DISPID id, std::span<const com::VARIANT> args) {
                EventLog::Event e{id, {}, {}};
                for (const com::VARIANT& v : args) {
                    if (v.vt == com::VT_BSTR)
                        e.texts.push_back(com::utf16ToUtf8(com::bstrView(v.bstrVal)));
                    else if (v.vt == com::VT_R8)
                        e.numbers.push_back(v.dblVal);
                    else if (v.vt == com::VT_I4)
                        e.numbers.push_back(v.lVal);
                }
                events_.events.push_back(std::move(e));
            },
            sealkid::DIID_IsealkEvents);
        ASSERT_EQ(com::connectEvents(obj_.get(), sealkid::DIID_IsealkEvents, sink_.get(), cookie_),
                  com::S_OK);
        // Set after the last assertion. googletest runs TearDown even when SetUp stops early, and
        // then there may be no object or valid cookie to disconnect.
        connected_ = true;
    }
    void TearDown() override {
        if (connected_) com::disconnectEvents(obj_.get(), sealkid::DIID_IsealkEvents, cookie_);
        obj_.reset();
    }
    com::IDispatch* obj() { return obj_.get(); }

    // Declared first and so destroyed last: the object's code lives in this library, which has to
    // stay loaded until the references below are released.
    std::unique_ptr<com::ServerLibrary> lib_;
    com::ComPtr<com::IDispatch> obj_;
    com::ComPtr<com::EventSink> sink_;
    uint32_t cookie_ = 0;
    bool connected_ = false;
    EventLog events_;
    testutil::TempDir dir_;
};
