/*
 * Turns an errno value into a status code with one switch, keeping no state. Callers pass errno
 * straight after the failing call, before another call can overwrite it.
 */
#include "SupportDefs.h"

#include <cerrno>

int32 StatusFromErrno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EACCES:
		case EPERM: return B_PERMISSION_DENIED;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EEXIST: return B_FILE_EXISTS;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC:
		case EDQUOT: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EISDIR: return B_IS_A_DIRECTORY;
		case ELOOP: return B_LINK_LIMIT;
		case EMFILE:
		case ENFILE: return B_NO_MORE_FDS;
		case EINVAL: return B_BAD_VALUE;
		case EBADF: return B_FILE_ERROR;
		case EINTR: return B_INTERRUPTED;
		case ESPIPE: return B_NOT_ALLOWED;
		// Unlisted errors end here, so an unknown failure still reads as a failure.
		default: return B_IO_ERROR;
	}
}
