// Identifies a file and translates it through the roster into the type given
// on the command line (a four-character code, "GIF" for 'GIF '), or into a
// bitmap stream: translate-file IN OUT [TYPE]
#include <cstdio>

#include <transkit/File.h>
#include <transkit/TranslatorRoster.h>

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: translate-file IN OUT [TYPE]\n");
		return 2;
	}
	char code[5] = "bits";
	if (argc > 3)
		snprintf(code, sizeof(code), "%-4s", argv[3]);
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	BFile in(argv[1], B_READ_ONLY);
	BFile out(argv[2], B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	translator_info info;
	status_t status = in.InitCheck() != B_OK ? in.InitCheck() : out.InitCheck();
	if (status == B_OK && (status = roster->Identify(&in, nullptr, &info)) == B_OK)
		printf("%s: %s (%s)\n", argv[1], info.name, info.MIME);
	if (status == B_OK)
		status = roster->Translate(&in, nullptr, nullptr, &out, FourCC(code));
	if (status == B_OK)
		status = out.Sync();
	if (status != B_OK) {
		fprintf(stderr, "translate-file: %s: error 0x%08X\n", argv[1], unsigned(status));
		return 1;
	}
	return 0;
}
