/*
 * The close runs first, even after a failure, before deciding which status stands.
 */
#include "GifFileClose.h"

#include "GifErrors.h"

status_t CloseGifFile(GifWriter& writer, status_t status, bool giflibFailed)
{
	bool closed = writer.Close();
	if (giflibFailed)
		return ReportGifError(writer.Error());
	if (status != B_OK)
		return status;
	return closed ? B_OK : ReportGifError(writer.Error());
}
