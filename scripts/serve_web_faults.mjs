// File faults for serve_web's tests, loaded into the server's process before it (node --import):
// vanishing.txt is removed the moment the server first looks it up (as vite's emptyOutDir removes the
// files of a site rebuilt while it is served), and reading failing.txt fails after its first chunk (a
// disk error in the middle of a response).
import fs from 'node:fs';
import { syncBuiltinESMExports } from 'node:module';

const unlink = fs.unlinkSync;
const vanishes = (path) => typeof path === 'string' && path.endsWith('vanishing.txt');
const gone = (path) => {
  if (!vanishes(path)) return;
  try {
    unlink(path);
  } catch {
    // gone already
  }
};

// Every way to look a path up: once it answered, the file is gone.
for (const name of ['stat', 'lstat', 'realpath', 'open', 'access']) {
  const original = fs[name];
  const wrapped = function (path, ...rest) {
    const callback = rest.pop();
    return original.call(this, path, ...rest, (error, ...result) => {
      gone(path);
      callback(error, ...result);
    });
  };
  Object.assign(wrapped, original); // realpath.native
  fs[name] = wrapped;
}
for (const name of ['statSync', 'lstatSync', 'realpathSync', 'openSync', 'existsSync', 'accessSync']) {
  const original = fs[name];
  fs[name] = function (path, ...rest) {
    try {
      return original.call(this, path, ...rest);
    } finally {
      gone(path);
    }
  };
}
for (const name of ['stat', 'lstat', 'realpath', 'open', 'access']) {
  const original = fs.promises[name];
  fs.promises[name] = async (path, ...rest) => {
    try {
      return await original(path, ...rest);
    } finally {
      gone(path);
    }
  };
}

// The descriptors of failing.txt, and how many chunks each has read.
const failing = new Map();
const open = fs.open;
fs.open = function (path, ...rest) {
  const callback = rest.pop();
  return open.call(this, path, ...rest, (error, fd) => {
    if (!error && typeof path === 'string' && path.endsWith('failing.txt')) failing.set(fd, 0);
    callback(error, fd);
  });
};
const read = fs.read;
fs.read = function (fd, ...rest) {
  if (failing.has(fd)) {
    const chunks = failing.get(fd) + 1;
    failing.set(fd, chunks);
    if (chunks > 1) {
      const callback = rest.pop();
      const error = Object.assign(new Error('EIO: i/o error, read'), { code: 'EIO', errno: -5, syscall: 'read' });
      process.nextTick(() => callback(error));
      return;
    }
  }
  return read.call(this, fd, ...rest);
};
fs.close = ((close) =>
  function (fd, ...rest) {
    failing.delete(fd);
    return close.call(this, fd, ...rest);
  })(fs.close);

syncBuiltinESMExports();
