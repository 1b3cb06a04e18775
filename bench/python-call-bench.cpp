// The C++ side of the Python module's per-call overhead: one file held in
// memory translated COUNT times through FileTranslation, the path every
// transkit.translate call of bytes takes, without the interpreter.
// Usage: python_call_bench FILE TYPE COUNT; prints the microseconds per call.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "FileTranslation.h"
#include "RosterOptions.h"
#include "TypeCode.h"

int main(int argc, char** argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: python_call_bench FILE TYPE COUNT\n");
		return 2;
	}
	std::ifstream file(argv[1], std::ios::binary);
	const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	std::optional<uint32> type = ParseTypeCode(argv[2]);
	const long count = atol(argv[3]);
	BTranslatorRoster roster;
	std::string error;
	if (bytes.empty() || !type || count <= 0 || !LoadRoster({}, &roster, &error)) {
		fprintf(stderr, "python_call_bench: cannot start: %s\n", error.c_str());
		return 1;
	}
	TranslationRequest request;
	request.outType = *type;
	const auto start = std::chrono::steady_clock::now();
	for (long i = 0; i < count; i++) {
		FileTranslation translation(roster, request);
		BMallocIO out;
		if (translation.Prepare(
				std::make_unique<BMemoryIO>(static_cast<const void*>(bytes.data()), bytes.size()),
				"<bytes>")
				!= B_OK
			|| translation.TranslateTo(&out, "<memory>") != B_OK) {
			fprintf(stderr, "python_call_bench: %s\n", translation.Message().c_str());
			return 1;
		}
	}
	const double seconds
		= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	printf("%.2f\n", seconds * 1e6 / double(count));
	return 0;
}
