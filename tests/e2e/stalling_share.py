#!/usr/bin/python3
"""A picture folder on a share whose server stops answering.

    stalling_share.py SOURCE MOUNT FLAG SECONDS

Mounts the files of SOURCE, read-only, at MOUNT and serves them until it is
ended (SIGTERM, or fusermount -u). While the file FLAG exists, every listing
and every open waits until FLAG goes or SECONDS have passed, as a client waits
for a server that does not answer.
"""

import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations

ATTRIBUTES = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid", "st_atime", "st_mtime",
              "st_ctime")


class StallingShare(Operations):
    def __init__(self, source, flag, seconds):
        self.source = source
        self.flag = flag
        self.seconds = seconds

    def _stall(self):
        deadline = time.monotonic() + self.seconds
        while os.path.exists(self.flag) and time.monotonic() < deadline:
            time.sleep(0.02)

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {key: getattr(st, key) for key in ATTRIBUTES}

    def readdir(self, path, fh):
        self._stall()
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        self._stall()
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        try:
            return os.open(self._path(path), os.O_RDONLY)
        except OSError as e:
            raise FuseOSError(e.errno)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, mount, flag, seconds = sys.argv[1:]
    FUSE(StallingShare(source, flag, float(seconds)), mount, foreground=True, ro=True,
         nothreads=False)


if __name__ == "__main__":
    main()
