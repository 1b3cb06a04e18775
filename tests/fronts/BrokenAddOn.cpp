// A library that publishes a name but none of the other add-on symbols.
extern "C" __attribute__((visibility("default"))) const char translatorName[] = "Broken";
