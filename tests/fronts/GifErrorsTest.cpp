// giflib's error codes as the GIF add-on reports them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <gif_lib.h>
#include <thread>

#include "DebugSwitch.h"
#include "GifErrors.h"

// Pairs each giflib code, from both the encoder (E_) and decoder (D_) sets, with the status
// expected for it. Codes with no closer status, among them 0 and the unknown 999, come out as
// B_NO_TRANSLATOR.
TEST(GifErrors, MapsEveryCodeBySymbol)
{
	struct Case {
		int code;
		status_t status;
	};
	const Case cases[] = {
		{E_GIF_ERR_WRITE_FAILED, B_ILLEGAL_DATA},
		{E_GIF_ERR_HAS_SCRN_DSCR, B_MISMATCHED_VALUES},
		{E_GIF_ERR_HAS_IMAG_DSCR, B_MISMATCHED_VALUES},
		{E_GIF_ERR_NO_COLOR_MAP, B_BAD_VALUE},
		{E_GIF_ERR_DATA_TOO_BIG, B_MISMATCHED_VALUES},
		{E_GIF_ERR_NOT_ENOUGH_MEM, B_NO_MEMORY},
		{E_GIF_ERR_DISK_IS_FULL, B_DEVICE_FULL},
		{E_GIF_ERR_NOT_WRITEABLE, B_NOT_ALLOWED},
		{D_GIF_ERR_READ_FAILED, B_ILLEGAL_DATA},
		{D_GIF_ERR_NOT_GIF_FILE, B_ILLEGAL_DATA},
		{D_GIF_ERR_DATA_TOO_BIG, B_MISMATCHED_VALUES},
		{D_GIF_ERR_NOT_ENOUGH_MEM, B_NO_MEMORY},
		{D_GIF_ERR_NOT_READABLE, B_NOT_ALLOWED},
		{D_GIF_ERR_EOF_TOO_SOON, B_ILLEGAL_DATA},
		{0, B_NO_TRANSLATOR},
		{E_GIF_ERR_OPEN_FAILED, B_NO_TRANSLATOR},
		{E_GIF_ERR_CLOSE_FAILED, B_NO_TRANSLATOR},
		{D_GIF_ERR_OPEN_FAILED, B_NO_TRANSLATOR},
		{D_GIF_ERR_NO_SCRN_DSCR, B_NO_TRANSLATOR},
		{D_GIF_ERR_NO_IMAG_DSCR, B_NO_TRANSLATOR},
		{D_GIF_ERR_NO_COLOR_MAP, B_NO_TRANSLATOR},
		{D_GIF_ERR_WRONG_RECORD, B_NO_TRANSLATOR},
		{D_GIF_ERR_CLOSE_FAILED, B_NO_TRANSLATOR},
		{D_GIF_ERR_IMAGE_DEFECT, B_NO_TRANSLATOR},
		{999, B_NO_TRANSLATOR},
	};
	for (const Case& c : cases) {
		// Set again for each case, since GifErrorToStatus consumes the pending code.
		SetPendingGifError(c.code);
		EXPECT_EQ(GifErrorToStatus(), c.status) << c.code;
	}
}

// The second call finds nothing pending and answers as for code 0, so an old error cannot colour a
// later result.
TEST(GifErrors, TakingTheCodeClearsIt)
{
	SetPendingGifError(D_GIF_ERR_READ_FAILED);
	EXPECT_EQ(GifErrorToStatus(), B_ILLEGAL_DATA);
	EXPECT_EQ(GifErrorToStatus(), B_NO_TRANSLATOR);
}

TEST(GifErrors, PrintsTheAddOnsOwnTextsWhenDebugging)
{
	setenv("GIF_DEBUG", "", 1);
	// Called after setenv, so that the variable is already in place when the switch is updated.
	gDebugSwitch.Update();
	struct Case {
		int code;
		const char* printed;
	};
	const Case cases[] = {
		{E_GIF_ERR_WRITE_FAILED, "\nGIF-LIB error: Failed to Write to given file.\n"},
		{D_GIF_ERR_NOT_GIF_FILE, "\nGIF-LIB error: Given file is NOT GIF file.\n"},
		{D_GIF_ERR_NO_SCRN_DSCR, "\nGIF-LIB error: No Screen Descriptor detected.\n"},
		{D_GIF_ERR_IMAGE_DEFECT, "\nGIF-LIB error: Image is defective, decoding aborted.\n"},
		{E_GIF_ERR_CLOSE_FAILED, "\nGIF-LIB error: Failed to close given file.\n"},
		{0, "\nGIF-LIB undefined error 0.\n"},
		{42, "\nGIF-LIB undefined error 42.\n"},
	};
	for (const Case& c : cases) {
		SetPendingGifError(c.code);
		testing::internal::CaptureStderr();
		PrintGifError();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
		// Printing leaves the code pending; taking it prints it once more.
		testing::internal::CaptureStderr();
		// The returned status does not matter here; the call is made for what it prints, and it
		// also clears the code before the next case.
		GifErrorToStatus();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
	}
}

// The worker sets and takes its own code while the main thread's code is pending. With one shared
// variable the worker would overwrite and clear it, and the last check would see B_NO_TRANSLATOR
// instead of B_NO_MEMORY.
TEST(GifErrors, EachThreadHasItsOwnPendingCode)
{
	SetPendingGifError(D_GIF_ERR_NOT_ENOUGH_MEM);
	status_t other = B_OK;
	std::thread thread([&] {
		SetPendingGifError(E_GIF_ERR_DISK_IS_FULL);
		other = GifErrorToStatus();
	});
	// Joining first makes it valid to read other, which the worker writes without a lock.
	thread.join();
	EXPECT_EQ(other, B_DEVICE_FULL);
	EXPECT_EQ(GifErrorToStatus(), B_NO_MEMORY);
}
