// The host's --do actions of the panel verb: each line of the input is one
// action. Checking its form never throws, and a refusal says why.
#include <string>

#include "FuzzCheck.h"
#include "PanelTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string action = text.substr(start, end - start);
		start = end + 1;

		std::string error;
		try {
			if (!CheckActionSyntax(action, &error))
				FuzzCheck(!error.empty(), "a refused --do action gave no reason");
		} catch (...) {
			FuzzCheck(false, "--do parsing threw");
			return 0;
		}
	}
	return 0;
}
