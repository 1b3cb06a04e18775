/*
 * Opens a window on the X display, copies off-screen pixels into it and reports its events.
 * Opening connects to the display, creates the window and starts a thread that alternates between
 * draining Xlib's queue and sleeping in poll on the connection and a pipe. Show and Present run on
 * the caller's thread, share the connection with that thread under one lock, and write to the pipe
 * so that it looks at the queue again. Deleting the window stops the thread first and only then
 * releases the X resources.
 */
#include "XDisplayWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "CairoSurface.h"
#include "InterfaceDefs.h"

namespace BPrivate {

namespace {

// Key codes of the platform for the keys that have no text of their own.
int32 KeyForSymbol(KeySym symbol)
{
	// Keypad keys give the same codes as their main counterparts, and both Tab symbols give B_TAB,
	// so Shift+Tab differs only by its modifier.
	switch (symbol) {
		case XK_Tab:
		case XK_ISO_Left_Tab: return B_TAB;
		case XK_Return:
		case XK_KP_Enter: return B_ENTER;
		case XK_BackSpace: return B_BACKSPACE;
		case XK_Delete:
		case XK_KP_Delete: return B_DELETE;
		case XK_Home:
		case XK_KP_Home: return B_HOME;
		case XK_End:
		case XK_KP_End: return B_END;
		case XK_Left:
		case XK_KP_Left: return B_LEFT_ARROW;
		case XK_Right:
		case XK_KP_Right: return B_RIGHT_ARROW;
		case XK_Up:
		case XK_KP_Up: return B_UP_ARROW;
		case XK_Down:
		case XK_KP_Down: return B_DOWN_ARROW;
		case XK_Page_Up:
		case XK_KP_Page_Up: return B_PAGE_UP;
		case XK_Page_Down:
		case XK_KP_Page_Down: return B_PAGE_DOWN;
		case XK_Escape: return B_ESCAPE;
	}
	// Zero makes _Translate fall back to the key's text.
	return 0;
}

uint32 Modifiers(unsigned int state)
{
	return ((state & ShiftMask) != 0 ? B_SHIFT_KEY : 0)
		| ((state & ControlMask) != 0 ? B_CONTROL_KEY : 0);
}

int32 Buttons(unsigned int state)
{
	// X numbers the middle button 2 and the right one 3, hence the crossed order.
	return ((state & Button1Mask) != 0 ? B_PRIMARY_MOUSE_BUTTON : 0)
		| ((state & Button3Mask) != 0 ? B_SECONDARY_MOUSE_BUTTON : 0)
		| ((state & Button2Mask) != 0 ? B_TERTIARY_MOUSE_BUTTON : 0);
}

int32 ButtonBit(unsigned int button)
{
	// Other buttons, such as 4 and 5 for the wheel, give 0 and are dropped by _Translate.
	return button == Button1 ? B_PRIMARY_MOUSE_BUTTON
		: button == Button3  ? B_SECONDARY_MOUSE_BUTTON
		: button == Button2  ? B_TERTIARY_MOUSE_BUTTON
							 : 0;
}

// Latin-1 text from XLookupString as UTF-8.
void Utf8FromLatin1(const char* latin1, int length, char* out, size_t size)
{
	size_t at = 0;
	// Each round may write two bytes, and the bound keeps a further one for the terminator.
	for (int i = 0; i < length && at + 3 < size; i++) {
		unsigned char c = static_cast<unsigned char>(latin1[i]);
		if (c < 0x80) {
			out[at++] = char(c);
		} else {
			// Two bytes hold the upper half of Latin-1: 0xE9 becomes 0xC3 0xA9.
			out[at++] = char(0xC0 | (c >> 6));
			out[at++] = char(0x80 | (c & 0x3F));
		}
	}
	out[at] = '\0';
}

// Owns the display connection, the window and the event thread. Once the thread runs, Xlib calls
// are made under fLock; Create works before it starts and the destructor after it has ended, so
// neither takes the lock.
class XWindow : public DisplayWindow {
public:
	XWindow(Display* display, std::function<void(const DisplayEvent&)> sink) :
		fDisplay(display),
		fSink(std::move(sink))
	{
	}

	~XWindow() override
	{
		// The thread uses the pipe and the connection, so it must have ended before either is
		// closed. It is not joinable when Create failed before starting it.
		if (fThread.joinable()) {
			_Wake(kStop);
			fThread.join();
		}
		if (fWake[0] >= 0) {
			close(fWake[0]);
			close(fWake[1]);
		}
		if (fGC != nullptr)
			XFreeGC(fDisplay, fGC);
		if (fWindow != 0)
			XDestroyWindow(fDisplay, fWindow);
		XCloseDisplay(fDisplay);
	}

	bool Create(const char* title, int width, int height)
	{
		// Non-blocking ends let _Wake return at once even when the pipe is full, which matters
		// because Show and Present call it while holding fLock.
		if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
			fWake[0] = fWake[1] = -1;
			return false;
		}
		int screen = DefaultScreen(fDisplay);
		XSetWindowAttributes attributes = {};
		// With no background the server does not clear exposed areas, so they do not flash before
		// the next Present.
		attributes.background_pixmap = None;
		attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask
			| PointerMotionMask | KeyPressMask | StructureNotifyMask;
		fWindow = XCreateWindow(fDisplay, RootWindow(fDisplay, screen), 0, 0, unsigned(width),
			unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
			CWBackPixmap | CWEventMask, &attributes);
		if (fWindow == 0)
			return false;
		// The panel's layout is fixed: the window keeps its size.
		XSizeHints* hints = XAllocSizeHints();
		if (hints != nullptr) {
			hints->flags = PMinSize | PMaxSize;
			hints->min_width = hints->max_width = width;
			hints->min_height = hints->max_height = height;
			XSetWMNormalHints(fDisplay, fWindow, hints);
			XFree(hints);
		}
		// Keys come to the window when the window manager gives it the focus.
		XWMHints* wmHints = XAllocWMHints();
		if (wmHints != nullptr) {
			wmHints->flags = InputHint;
			wmHints->input = True;
			XSetWMHints(fDisplay, fWindow, wmHints);
			XFree(wmHints);
		}
		XClassHint* classHint = XAllocClassHint();
		if (classHint != nullptr) {
			char name[] = "transkit";
			char className[] = "Transkit";
			classHint->res_name = name;
			classHint->res_class = className;
			XSetClassHint(fDisplay, fWindow, classHint);
			XFree(classHint);
		}
		XStoreName(fDisplay, fWindow, title);
		// XStoreName sets the traditional title property; _NET_WM_NAME carries the same bytes
		// marked as UTF-8 for window managers that read it.
		Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
		XChangeProperty(fDisplay, fWindow, XInternAtom(fDisplay, "_NET_WM_NAME", False), utf8, 8,
			PropModeReplace, reinterpret_cast<const unsigned char*>(title), int(strlen(title)));
		// By taking part in this protocol the window gets a ClientMessage when the user closes it,
		// which _Translate turns into kClose, rather than having its connection cut.
		fDeleteAtom = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
		XSetWMProtocols(fDisplay, fWindow, &fDeleteAtom, 1);
		fGC = XCreateGC(fDisplay, fWindow, 0, nullptr);
		if (fGC == nullptr)
			return false;
		Visual* visual = DefaultVisual(fDisplay, screen);
		fDepth = DefaultDepth(fDisplay, screen);
		fVisual = visual;
		// The off-screen pixels (0x00RRGGBB words) go to the server as they
		// are when the display takes 32-bit pixels of that layout.
		int formats = 0;
		XPixmapFormatValues* list = XListPixmapFormats(fDisplay, &formats);
		for (int i = 0; list != nullptr && i < formats; i++) {
			// LSBFirst is needed because a 0x00RRGGBB word lies in a little-endian host's memory
			// as blue, green, red, zero.
			if (list[i].depth == fDepth)
				fDirect = list[i].bits_per_pixel == 32 && visual->red_mask == 0xFF0000
					&& visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF
					&& ImageByteOrder(fDisplay) == LSBFirst;
		}
		if (list != nullptr)
			XFree(list);
		// Without a thread for its events (no memory, too many threads) there
		// is no window; the destructor gives back what was made.
		try {
			// Started last, so the thread finds every field set and the earlier failures have no
			// thread to stop.
			fThread = std::thread([this] { _Run(); });
		} catch (const std::system_error&) {
			return false;
		}
		return true;
	}

	void Show() override
	{
		std::lock_guard<std::mutex> lock(fLock);
		XMapRaised(fDisplay, fWindow);
		XFlush(fDisplay);
		_Wake(kLook);
	}

	void Present(Surface* surface, int x, int y, int width, int height) override
	{
		// The cast requires a surface made by this back end.
		cairo_surface_t* source = static_cast<CairoSurface*>(surface)->Image();
		// Pending cairo drawing must reach the pixels before they are read directly.
		cairo_surface_flush(source);
		int imageWidth = cairo_image_surface_get_width(source);
		int imageHeight = cairo_image_surface_get_height(source);
		int stride = cairo_image_surface_get_stride(source);
		unsigned char* data = cairo_image_surface_get_data(source);
		x = std::max(0, x);
		y = std::max(0, y);
		// Cuts the area to the image: with x 150 and width 100 on an image 200 wide, 50 columns
		// remain.
		width = std::min(width, imageWidth - x);
		height = std::min(height, imageHeight - y);
		if (data == nullptr || width <= 0 || height <= 0)
			return;
		std::lock_guard<std::mutex> lock(fLock);
		if (fDirect) {
			// Wraps the surface's pixels without copying; the stride tells Xlib where each row
			// begins.
			XImage* image = XCreateImage(fDisplay, fVisual, unsigned(fDepth), ZPixmap, 0,
				reinterpret_cast<char*>(data), unsigned(imageWidth), unsigned(imageHeight), 32,
				stride);
			if (image != nullptr) {
				XPutImage(fDisplay, fWindow, fGC, image, x, y, x, y, unsigned(width),
					unsigned(height));
				// XDestroyImage would otherwise free pixels that cairo owns.
				image->data = nullptr;  // the surface's
				XDestroyImage(image);
			}
		} else {
			_PresentConverted(data, stride, x, y, width, height);
		}
		XFlush(fDisplay);
		// Xlib may have queued events while it wrote; let the thread look.
		_Wake(kLook);
	}

private:
	// Other visuals: each pixel through the visual's masks.
	void _PresentConverted(const unsigned char* data, int stride, int x, int y, int width,
		int height)
	{
		// Created without data so that Xlib works out bytes_per_line for this depth, which then
		// sizes the buffer. It comes from malloc because XDestroyImage releases it with free.
		XImage* image = XCreateImage(fDisplay, fVisual, unsigned(fDepth), ZPixmap, 0, nullptr,
			unsigned(width), unsigned(height), 32, 0);
		if (image == nullptr)
			return;
		image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * size_t(height)));
		if (image->data == nullptr) {
			XDestroyImage(image);
			return;
		}
		// Fits an 8-bit channel into a mask's bits. For mask 0xF800 the shift is 11 and the width
		// 5, so 0x80 becomes 16 and lands as 0x8000.
		auto place = [](uint32 value, unsigned long mask) {
			// An empty mask has no set bit to end the search below.
			if (mask == 0)
				return 0ul;
			int shift = 0;
			while (((mask >> shift) & 1) == 0)
				shift++;
			int bits = 0;
			while (((mask >> (shift + bits)) & 1) != 0)
				bits++;
			unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8)
											 : (unsigned long)value >> (8 - bits);
			return (scaled << shift) & mask;
		};
		for (int row = 0; row < height; row++) {
			// The source is read from (x, y), while the converted image holds just the area and
			// starts at 0, 0.
			const uint32* pixels = reinterpret_cast<const uint32*>(data + (y + row) * stride);
			for (int column = 0; column < width; column++) {
				uint32 p = pixels[x + column];
				XPutPixel(image, column, row,
					place((p >> 16) & 0xFF, fVisual->red_mask)
						| place((p >> 8) & 0xFF, fVisual->green_mask)
						| place(p & 0xFF, fVisual->blue_mask));
			}
		}
		XPutImage(fDisplay, fWindow, fGC, image, 0, 0, x, y, unsigned(width), unsigned(height));
		XDestroyImage(image);  // frees the pixels too
	}

	static constexpr char kLook = 0;
	static constexpr char kStop = 1;

	void _Wake(char what)
	{
		ssize_t written = write(fWake[1], &what, 1);
		(void)written;  // a full pipe already holds a wake-up
	}

	void _Run()
	{
		pollfd fds[2] = {{ConnectionNumber(fDisplay), POLLIN, 0}, {fWake[0], POLLIN, 0}};
		for (;;) {
			{
				// Draining comes before poll because events already in Xlib's queue no longer make
				// the socket readable. The lock ends with this block, so Show and Present can work
				// while the thread sleeps.
				std::lock_guard<std::mutex> lock(fLock);
				while (XPending(fDisplay) > 0) {
					XEvent event;
					XNextEvent(fDisplay, &event);
					_Translate(event);
				}
			}
			// A signal can interrupt poll; revents is then not to be relied on, so the loop starts
			// over.
			if (poll(fds, 2, -1) < 0)
				continue;
			if (fds[1].revents != 0) {
				char what[64];
				ssize_t count = read(fWake[0], what, sizeof(what));
				// One read takes up to 64 wake-ups together, and a stop among them ends the
				// thread. A failed read searches zero bytes.
				if (memchr(what, kStop, count > 0 ? size_t(count) : 0) != nullptr)
					return;
			}
			// When the connection is lost no more events can come, so the sink gets a last kClose
			// and the thread ends.
			if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
				DisplayEvent closed{DisplayEvent::kClose};
				fSink(closed);
				return;
			}
		}
	}

	// Called with fLock held; the sink only posts messages.
	void _Translate(XEvent& event)
	{
		DisplayEvent out{DisplayEvent::kMouseMoved};
		switch (event.type) {
			case Expose:
				out.kind = DisplayEvent::kExpose;
				out.x = event.xexpose.x;
				out.y = event.xexpose.y;
				out.width = event.xexpose.width;
				out.height = event.xexpose.height;
				break;
			case ButtonPress:
			case ButtonRelease: {
				int32 bit = ButtonBit(event.xbutton.button);
				if (bit == 0)
					return;  // the wheel
				bool down = event.type == ButtonPress;
				out.kind = down ? DisplayEvent::kMouseDown : DisplayEvent::kMouseUp;
				out.x = event.xbutton.x;
				out.y = event.xbutton.y;
				// X reports the buttons as they were before the event, so a press adds its own bit
				// and a release removes it. Pressing the left button alone arrives with state 0
				// and yields B_PRIMARY_MOUSE_BUTTON; its release yields 0.
				out.buttons = down ? (Buttons(event.xbutton.state) | bit)
								   : (Buttons(event.xbutton.state) & ~bit);
				out.modifiers = Modifiers(event.xbutton.state);
				if (down) {
					// A press continues the series when it comes under 400 ms after the previous
					// one and less than 4 pixels away on both axes. Presses in one spot at 1000,
					// 1300 and 1800 ms count 1, 2, 1.
					bool again = event.xbutton.time - fLastClick < 400
						&& std::abs(event.xbutton.x - fLastX) < 4
						&& std::abs(event.xbutton.y - fLastY) < 4;
					fClicks = again ? fClicks + 1 : 1;
					// Every press becomes the new reference, so the limits apply between
					// neighbouring presses and not from the first.
					fLastClick = event.xbutton.time;
					fLastX = event.xbutton.x;
					fLastY = event.xbutton.y;
					out.clicks = fClicks;
				}
				break;
			}
			case MotionNotify:
				out.kind = DisplayEvent::kMouseMoved;
				out.x = event.xmotion.x;
				out.y = event.xmotion.y;
				out.buttons = Buttons(event.xmotion.state);
				out.modifiers = Modifiers(event.xmotion.state);
				break;
			case KeyPress: {
				char text[16];
				KeySym symbol = NoSymbol;
				int length = XLookupString(&event.xkey, text, sizeof(text), &symbol, nullptr);
				out.kind = DisplayEvent::kKeyDown;
				out.modifiers = Modifiers(event.xkey.state);
				out.key = KeyForSymbol(symbol);
				if (out.key != 0) {
					// Keys with a platform code send that code as their only byte, whatever text X
					// has for them.
					out.bytes[0] = char(out.key);
					out.bytes[1] = '\0';
				} else {
					if (length <= 0)
						return;  // a modifier alone
					Utf8FromLatin1(text, length, out.bytes, sizeof(out.bytes));
					// For text the key code is the first UTF-8 byte: 97 for "a", 0xC3 for 0xE9 in
					// Latin-1.
					out.key = static_cast<unsigned char>(out.bytes[0]);
				}
				break;
			}
			case DestroyNotify:
				if (event.xdestroywindow.window != fWindow)
					return;
				out.kind = DisplayEvent::kClose;
				break;
			case ClientMessage:
				// The first data word names the protocol; other client messages are ignored.
				if (Atom(event.xclient.data.l[0]) != fDeleteAtom)
					return;
				out.kind = DisplayEvent::kClose;
				break;
			// StructureNotifyMask also brings map, move and resize events, which have no
			// counterpart here.
			default: return;
		}
		// Runs on the event thread with fLock held, so a sink that called Show or Present directly
		// would deadlock.
		fSink(out);
	}

	Display* fDisplay;
	std::function<void(const DisplayEvent&)> fSink;
	// Serializes use of the connection between the event thread and the callers of Show and
	// Present.
	std::mutex fLock;
	Window fWindow = 0;
	Atom fDeleteAtom = 0;
	GC fGC = nullptr;
	Visual* fVisual = nullptr;
	int fDepth = 24;
	// True when Present may hand over the surface's pixels unconverted; set once in Create.
	bool fDirect = false;
	// Read end, then write end; -1 marks a pipe that was not made.
	int fWake[2] = {-1, -1};
	std::thread fThread;
	// The click series is kept by _Translate alone, on the event thread, and needs no lock.
	Time fLastClick = 0;
	int fLastX = 0;
	int fLastY = 0;
	int32 fClicks = 0;
};

// Xlib's default handler ends the process on any protocol error, such as
// drawing to a window that another client destroyed; a window of ours only
// stops showing.
int IgnoreXError(Display*, XErrorEvent*)
{
	// Xlib ignores the value; returning at all is what lets the process go on.
	return 0;
}

}  // namespace

// The caller owns the returned window, and deleting it also closes the connection. On failure
// *error points to a literal that needs no freeing.
DisplayWindow* OpenXDisplayWindow(const char* title, int width, int height,
	std::function<void(const DisplayEvent&)> sink, const char** error)
{
	const char* name = getenv("DISPLAY");
	if (name == nullptr || name[0] == '\0') {
		*error = "DISPLAY is not set";
		return nullptr;
	}
	// The handler is process-wide, so it is installed once, before the first connection is opened
	// here.
	static std::once_flag handler;
	std::call_once(handler, [] { XSetErrorHandler(IgnoreXError); });
	Display* display = XOpenDisplay(name);
	if (display == nullptr) {
		*error = "cannot open the X display";
		return nullptr;
	}
	XWindow* window = new (std::nothrow) XWindow(display, std::move(sink));
	if (window == nullptr) {
		// No window exists to own the connection yet, so it is closed here. After construction the
		// destructor does that, which is why a failed Create needs only the delete.
		XCloseDisplay(display);
		*error = "out of memory";
		return nullptr;
	}
	if (!window->Create(title, width, height)) {
		delete window;
		*error = "cannot create the X window";
		return nullptr;
	}
	return window;
}

}  // namespace BPrivate
