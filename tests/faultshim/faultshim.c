/* The tests' fault shim (libhlfault.so), preloaded into a program under test with LD_PRELOAD.
 * It makes the file calls of chosen paths fail the way a full or failing disk does, or kills the
 * process at a chosen rename, so a test can check what a program's save does then. Settings:
 *   HL_FAULT_MATCH  glob of the paths it acts on: matched against the whole path when it holds a
 *                   "/", else against the last component ("*DEMO.INI*" also takes the writer's
 *                   temporary ".DEMO.INI.tmp<pid>-XXXXXX"); alternatives separated by "|". Unset: the shim is idle.
 *   HL_FAULT_CALL   open (opens that may write, temporary files made with mkstemp), write
 *                   (write, pwrite, writev, copy_file_range into the file and streams opened
 *                   for writing), fsync (fsync,
 *                   fdatasync, syncfs), rename (rename, renameat; matched on either name), or kill: the
 *                   process kills itself with SIGKILL instead of making the rename; opendir:
 *                   a folder that cannot be listed; or disk: a disk that breaks at a sync, which
 *                   fails, and every write and sync after it fails too (HL_FAULT_AFTER and
 *                   HL_FAULT_COUNT count the syncs).
 *   HL_FAULT_ERRNO  ENOSPC (default), EIO or EACCES.
 *   HL_FAULT_AFTER  the number of matching calls of that kind let through first (default 0); every
 *                   later one fails. With kill, the renames that land before the kill.
 *   HL_FAULT_COUNT  how many matching calls fail before the calls go through again (default: all
 *                   of them): 1 is a passing fault, after which a save can be tried again.
 *   HL_FAULT_LOG    a file that gets one line per matching call: "pass|fail|kill <call> <path>".
 *   HL_FAULT_ARMED_BY  a file whose appearance arms the shim: until it exists, matching calls go
 *                   through uncounted (a script makes it just before the save it aims at).
 * Built without the sanitizers: it is preloaded into sanitized programs (their runtime comes
 * first, being linked into the program, and reaches the shim's calls as its "next" ones) and into
 * any plain program they start. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum Call { kNone, kOpen, kWrite, kFsync, kRename, kKill, kList, kDisk };

static int s_ready;
static enum Call s_call;
static int s_errno = ENOSPC;
static long s_after;
static long s_count = -1;
static const char* s_match;
static const char* s_log;
static const char* s_armedBy;
static atomic_long s_seen;
static atomic_int s_broken; /* disk: a sync has failed */

#define NEXT(name) S_Next(#name)
static void* S_Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) abort();
    return f;
}

static void S_Init(void) {
    if (s_ready) return;
    const char* call = getenv("HL_FAULT_CALL");
    s_match = getenv("HL_FAULT_MATCH");
    s_log = getenv("HL_FAULT_LOG");
    s_armedBy = getenv("HL_FAULT_ARMED_BY");
    if (s_armedBy && !*s_armedBy) s_armedBy = NULL;
    const char* err = getenv("HL_FAULT_ERRNO");
    const char* after = getenv("HL_FAULT_AFTER");
    s_call = kNone;
    if (s_match && *s_match && call) {
        if (strcmp(call, "open") == 0) s_call = kOpen;
        else if (strcmp(call, "write") == 0) s_call = kWrite;
        else if (strcmp(call, "fsync") == 0) s_call = kFsync;
        else if (strcmp(call, "rename") == 0) s_call = kRename;
        else if (strcmp(call, "kill") == 0) s_call = kKill;
        else if (strcmp(call, "opendir") == 0) s_call = kList;
        else if (strcmp(call, "disk") == 0) s_call = kDisk;
    }
    if (err && strcmp(err, "EIO") == 0) s_errno = EIO;
    if (err && strcmp(err, "EACCES") == 0) s_errno = EACCES;
    s_after = after ? atol(after) : 0;
    const char* count = getenv("HL_FAULT_COUNT");
    if (count && *count) s_count = atol(count);
    s_ready = 1;
}

static int S_MatchOne(const char* pattern, size_t len, const char* path) {
    char glob[PATH_MAX];
    if (len >= sizeof glob) return 0;
    memcpy(glob, pattern, len);
    glob[len] = '\0';
    const char* subject = path;
    if (!memchr(pattern, '/', len)) {
        const char* slash = strrchr(path, '/');
        if (slash) subject = slash + 1;
    }
    return fnmatch(glob, subject, 0) == 0;
}

static int S_Matches(const char* path) {
    if (!path) return 0;
    const char* p = s_match;
    for (;;) {
        const char* bar = strchr(p, '|');
        size_t len = bar ? (size_t)(bar - p) : strlen(p);
        if (len && S_MatchOne(p, len, path)) return 1;
        if (!bar) return 0;
        p = bar + 1;
    }
}

static void S_Log(const char* verdict, const char* call, const char* path) {
    if (!s_log || !*s_log) return;
    int (*realOpen)(const char*, int, ...) = NEXT(open);
    ssize_t (*realWrite)(int, const void*, size_t) = NEXT(write);
    int fd = realOpen(s_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[PATH_MAX + 64];
    int n = snprintf(line, sizeof line, "%s %s %s\n", verdict, call, path);
    if (n > 0) realWrite(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    close(fd);
}

/* Whether the shim acts on calls of this kind at all. */
static int S_Watches(enum Call kind) {
    if (s_call == kNone) return 0;
    if (s_call == kDisk) return kind == kFsync || kind == kWrite;
    return s_call == kind || (s_call == kKill && kind == kRename);
}

/* Whether a call of the given kind on path fails (errno set) or goes ahead. A kill does not come
 * back. */
static int S_Fails(enum Call kind, const char* call, const char* path) {
    S_Init();
    if (!S_Watches(kind)) return 0;
    if (!S_Matches(path)) return 0;
    if (s_armedBy && access(s_armedBy, F_OK) != 0) return 0;
    if (s_call == kDisk && atomic_load(&s_broken)) {
        S_Log("fail", call, path);
        errno = s_errno;
        return 1;
    }
    if (s_call == kDisk && kind != kFsync) {
        S_Log("pass", call, path);
        return 0;
    }
    long n = atomic_fetch_add(&s_seen, 1);
    if (n < s_after || (s_count >= 0 && n >= s_after + s_count)) {
        S_Log("pass", call, path);
        return 0;
    }
    if (s_call == kKill) {
        S_Log("kill", call, path);
        kill(getpid(), SIGKILL);
    }
    if (s_call == kDisk) atomic_store(&s_broken, 1);
    S_Log("fail", call, path);
    errno = s_errno;
    return 1;
}

/* The path an open descriptor stands for ("" when unknown). */
static const char* S_FdPath(int fd, char* buf, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, buf, size - 1);
    buf[n > 0 ? n : 0] = '\0';
    return buf;
}

static int S_FdFails(enum Call kind, const char* call, int fd) {
    S_Init();
    if (!S_Watches(kind)) return 0;
    char path[PATH_MAX];
    return S_Fails(kind, call, S_FdPath(fd, path, sizeof path));
}

static int S_OpenWrites(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

/* ---- open ------------------------------------------------------------------------------------ */

static mode_t S_Mode(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = S_Mode(flags, ap);
    va_end(ap);
    if (S_OpenWrites(flags) && S_Fails(kOpen, "open", path)) return -1;
    int (*real)(const char*, int, ...) = NEXT(open);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = S_Mode(flags, ap);
    va_end(ap);
    if (S_OpenWrites(flags) && S_Fails(kOpen, "open", path)) return -1;
    int (*real)(const char*, int, ...) = NEXT(open64);
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = S_Mode(flags, ap);
    va_end(ap);
    if (S_OpenWrites(flags) && S_Fails(kOpen, "open", path)) return -1;
    int (*real)(int, const char*, int, ...) = NEXT(openat);
    return real(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    if (S_Fails(kOpen, "open", path)) return -1;
    int (*real)(const char*, mode_t) = NEXT(creat);
    return real(path, mode);
}

int mkstemp(char* tmpl) {
    if (S_Fails(kOpen, "open", tmpl)) return -1;
    int (*real)(char*) = NEXT(mkstemp);
    return real(tmpl);
}

int mkostemp(char* tmpl, int flags) {
    if (S_Fails(kOpen, "open", tmpl)) return -1;
    int (*real)(char*, int) = NEXT(mkostemp);
    return real(tmpl, flags);
}

int mkstemps(char* tmpl, int suffix) {
    if (S_Fails(kOpen, "open", tmpl)) return -1;
    int (*real)(char*, int) = NEXT(mkstemps);
    return real(tmpl, suffix);
}

/* ---- write ----------------------------------------------------------------------------------- */

ssize_t write(int fd, const void* buf, size_t n) {
    if (n && S_FdFails(kWrite, "write", fd)) return -1;
    ssize_t (*real)(int, const void*, size_t) = NEXT(write);
    return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (n && S_FdFails(kWrite, "write", fd)) return -1;
    ssize_t (*real)(int, const void*, size_t, off_t) = NEXT(pwrite);
    return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    if (n && S_FdFails(kWrite, "write", fd)) return -1;
    ssize_t (*real)(int, const void*, size_t, off_t) = NEXT(pwrite64);
    return real(fd, buf, n, at);
}

ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t n, unsigned flags) {
    if (n && S_FdFails(kWrite, "write", out)) return -1;
    ssize_t (*real)(int, off64_t*, int, off64_t*, size_t, unsigned) = NEXT(copy_file_range);
    return real(in, inAt, out, outAt, n, flags);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    if (count > 0 && S_FdFails(kWrite, "write", fd)) return -1;
    ssize_t (*real)(int, const struct iovec*, int) = NEXT(writev);
    return real(fd, iov, count);
}

/* Streams: the C library writes a stream's buffer with its own internal call, which no preload
 * reaches, so a stream opened for writing on a matching path is a cookie stream whose writes go
 * through write() above; fileno() still answers its descriptor. */
struct Cookie {
    int fd;
    FILE* file;
    struct Cookie* next;
};
static struct Cookie* s_cookies;
static pthread_mutex_t s_cookieLock = PTHREAD_MUTEX_INITIALIZER;

static ssize_t S_CookieRead(void* c, char* buf, size_t n) { return read(((struct Cookie*)c)->fd, buf, n); }

static ssize_t S_CookieWrite(void* c, const char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(((struct Cookie*)c)->fd, buf + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return done ? (ssize_t)done : -1;
        }
        done += (size_t)w;
    }
    return (ssize_t)done;
}

static int S_CookieSeek(void* c, off64_t* at, int whence) {
    off64_t r = lseek64(((struct Cookie*)c)->fd, *at, whence);
    if (r < 0) return -1;
    *at = r;
    return 0;
}

static int S_CookieClose(void* c) {
    struct Cookie* cookie = c;
    pthread_mutex_lock(&s_cookieLock);
    for (struct Cookie** p = &s_cookies; *p; p = &(*p)->next)
        if (*p == cookie) {
            *p = cookie->next;
            break;
        }
    pthread_mutex_unlock(&s_cookieLock);
    int r = close(cookie->fd);
    free(cookie);
    return r;
}

static int S_StreamWrites(const char* mode) { return strpbrk(mode, "wa+") != NULL; }

static FILE* S_Wrap(int fd, const char* mode) {
    struct Cookie* cookie = calloc(1, sizeof *cookie);
    if (!cookie) return NULL;
    cookie->fd = fd;
    cookie_io_functions_t io = {S_CookieRead, S_CookieWrite, S_CookieSeek, S_CookieClose};
    FILE* (*realCookie)(void*, const char*, cookie_io_functions_t) = NEXT(fopencookie);
    FILE* file = realCookie(cookie, mode, io);
    if (!file) {
        free(cookie);
        return NULL;
    }
    if (strchr(mode, 'a')) lseek(fd, 0, SEEK_END);
    cookie->file = file;
    pthread_mutex_lock(&s_cookieLock);
    cookie->next = s_cookies;
    s_cookies = cookie;
    pthread_mutex_unlock(&s_cookieLock);
    return file;
}

static int S_OpenFlags(const char* mode) {
    int flags = strchr(mode, '+') ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    if (strchr(mode, 'x')) flags |= O_EXCL;
    if (strchr(mode, 'e')) flags |= O_CLOEXEC;
    return flags;
}

static FILE* S_Fopen(const char* path, const char* mode, const char* realName) {
    S_Init();
    if (s_call != kNone && path && mode && S_StreamWrites(mode) && S_Matches(path)) {
        int fd = open(path, S_OpenFlags(mode), 0666);
        if (fd < 0) return NULL;
        FILE* file = S_Wrap(fd, mode);
        if (!file) close(fd);
        return file;
    }
    FILE* (*real)(const char*, const char*) = S_Next(realName);
    return real(path, mode);
}

FILE* fopen(const char* path, const char* mode) { return S_Fopen(path, mode, "fopen"); }
FILE* fopen64(const char* path, const char* mode) { return S_Fopen(path, mode, "fopen64"); }

FILE* fdopen(int fd, const char* mode) {
    S_Init();
    if (s_call != kNone && mode && S_StreamWrites(mode)) {
        char path[PATH_MAX];
        if (S_Matches(S_FdPath(fd, path, sizeof path))) return S_Wrap(fd, mode);
    }
    FILE* (*real)(int, const char*) = NEXT(fdopen);
    return real(fd, mode);
}

int fileno(FILE* file) {
    pthread_mutex_lock(&s_cookieLock);
    for (struct Cookie* c = s_cookies; c; c = c->next)
        if (c->file == file) {
            int fd = c->fd;
            pthread_mutex_unlock(&s_cookieLock);
            return fd;
        }
    pthread_mutex_unlock(&s_cookieLock);
    int (*real)(FILE*) = NEXT(fileno);
    return real(file);
}

/* ---- fsync ----------------------------------------------------------------------------------- */

int fsync(int fd) {
    if (S_FdFails(kFsync, "fsync", fd)) return -1;
    int (*real)(int) = NEXT(fsync);
    return real(fd);
}

int fdatasync(int fd) {
    if (S_FdFails(kFsync, "fsync", fd)) return -1;
    int (*real)(int) = NEXT(fdatasync);
    return real(fd);
}

int syncfs(int fd) {
    if (S_FdFails(kFsync, "fsync", fd)) return -1;
    int (*real)(int) = NEXT(syncfs);
    return real(fd);
}

/* ---- rename ---------------------------------------------------------------------------------- */

static int S_RenameFails(const char* from, const char* to) {
    S_Init();
    if (s_call != kRename && s_call != kKill) return 0;
    if (!S_Matches(from) && !S_Matches(to)) return 0;
    return S_Fails(kRename, "rename", S_Matches(to) ? to : from);
}

int rename(const char* from, const char* to) {
    if (S_RenameFails(from, to)) return -1;
    int (*real)(const char*, const char*) = NEXT(rename);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (S_RenameFails(from, to)) return -1;
    int (*real)(int, const char*, int, const char*) = NEXT(renameat);
    return real(fromDir, from, toDir, to);
}

/* ---- opendir --------------------------------------------------------------------------------- */

DIR* opendir(const char* name) {
    if (S_Fails(kList, "opendir", name)) return NULL;
    DIR* (*real)(const char*) = NEXT(opendir);
    return real(name);
}
