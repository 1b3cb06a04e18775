// The fixture that the tests of one add-on's settings panel start from, in a
// test binary linked with that add-on's core: the panel its MakeConfig
// makes, a named control in it, and the bytes its Translate writes.
#ifndef ADD_ON_PANEL_TEST_H
#define ADD_ON_PANEL_TEST_H

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "DataIO.h"
#include "Message.h"
#include "TranslatorAddOn.h"
#include "View.h"

class AddOnPanelTest : public testing::Test {
protected:
	// The panel MakeConfig makes for extension, which reports the panel's
	// own bounds as its extent.
	static std::unique_ptr<BView> Make(BMessage* extension = nullptr)
	{
		BView* view = nullptr;
		BRect rect;
		EXPECT_EQ(MakeConfig(extension, &view, &rect), B_OK);
		EXPECT_NE(view, nullptr);
		EXPECT_EQ(rect, view->Bounds());
		return std::unique_ptr<BView>(view);
	}

	// The control named name in view, if it is a T.
	template<typename T>
	static T* Find(BView* view, const char* name)
	{
		return dynamic_cast<T*>(view->FindView(name));
	}
};

// What the add-on writes as type of stream with extension's settings
// (null: none, the panel's settings alone); Identify and Translate
// must both take it.
inline std::vector<uint8> TranslateStream(std::vector<uint8> stream, BMessage* extension,
	uint32 type)
{
	BMemoryIO source(stream.data(), stream.size());
	translator_info info{};
	EXPECT_EQ(Identify(&source, nullptr, extension, &info, type), B_OK);
	source.Seek(0, SEEK_SET);
	BMallocIO out;
	EXPECT_EQ(Translate(&source, &info, extension, type, &out), B_OK);
	const uint8* bytes = static_cast<const uint8*>(out.Buffer());
	return std::vector<uint8>(bytes, bytes + out.BufferLength());
}

#endif
