// panel-latency WINDOW X Y COUNT [xdotool]: clicks COUNT times at (X, Y) of
// the window and measures, for each click, the time until the window's
// contents change (an XDamage report). The click comes from XTest, as
// xdotool makes it; with "xdotool" as the fifth argument, each click is an
// `xdotool click 1` process instead (`xdotool click --delay 0 1`), its start included. Prints the median,
// the 90th percentile and the mean in milliseconds.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for a damage report on the window; false after a second.
bool WaitForDamage(Display* display, int damageEvent, Damage damage)
{
	auto end = Clock::now() + std::chrono::seconds(1);
	while (Clock::now() < end) {
		while (XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			if (event.type == damageEvent + XDamageNotify) {
				XDamageSubtract(display, damage, None, None);
				return true;
			}
		}
		pollfd fd = {ConnectionNumber(display), POLLIN, 0};
		poll(&fd, 1, 10);
	}
	return false;
}

void Drain(Display* display, Damage damage)
{
	XSync(display, False);
	while (XPending(display) > 0) {
		XEvent event;
		XNextEvent(display, &event);
	}
	XDamageSubtract(display, damage, None, None);
	XSync(display, False);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 5) {
		fprintf(stderr, "usage: panel-latency WINDOW X Y COUNT [xdotool]\n");
		return 2;
	}
	Window window = Window(strtoul(argv[1], nullptr, 0));
	int x = atoi(argv[2]);
	int y = atoi(argv[3]);
	int count = atoi(argv[4]);
	bool viaXdotool = argc > 5 && strcmp(argv[5], "xdotool") == 0;
	Display* display = XOpenDisplay(nullptr);
	int damageEvent = 0, damageError = 0, major, minor, eventBase, errorBase;
	if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)
		|| !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
		fprintf(stderr, "panel-latency: no display with the DAMAGE and XTEST extensions\n");
		return 1;
	}
	Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
	XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
	std::vector<double> times;
	for (int i = 0; i < count; i++) {
		Drain(display, damage);
		auto start = Clock::now();
		if (viaXdotool) {
			if (system("xdotool click --delay 0 1") != 0)
				return 1;
		} else {
			XTestFakeButtonEvent(display, 1, True, CurrentTime);
			XTestFakeButtonEvent(display, 1, False, CurrentTime);
			XFlush(display);
		}
		if (!WaitForDamage(display, damageEvent, damage)) {
			fprintf(stderr, "panel-latency: click %d drew nothing within a second\n", i + 1);
			return 1;
		}
		times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
	}
	std::sort(times.begin(), times.end());
	double sum = 0;
	for (double t : times)
		sum += t;
	printf("%.2f %.2f %.2f\n", times[times.size() / 2], times[times.size() * 9 / 10],
		sum / double(times.size()));
	XDamageDestroy(display, damage);
	XCloseDisplay(display);
	return 0;
}
