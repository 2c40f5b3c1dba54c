// A stand-in for the browser's Web Serial, run in the page before its own scripts: one USB port whose
// streams reach the serial bridge's WebSocket (and through it quorvel-board). It records what the page
// asks of it in window.__serial, remembers the grant for the tab (as the browser remembers a port with a
// serial number), and is unplugged and plugged again when the test says so (plugged again, as a new port
// object, as Chromium hands out). Faults a test sets for the tab (window.__serial.setFaults, kept across
// a reload): an open that fails with a given error, line signals refused, an open that waits until the
// test lets it go on (openHeld, then window.__serial.releaseOpen()); and, at once, a line error that
// ends the current readable while the port stays open.
// Its socket to another local port is beyond the page's policy: a page with it is opened with the policy
// bypassed (harness.mjs openPage).
export function fakeSerialScript(bridgeUrl) {
  return { content: `(${installFakeSerial})(${JSON.stringify(bridgeUrl)});`, opensWebSocket: true };
}

// Runs in the page: nothing from this module's scope is at hand there.
function installFakeSerial(url) {
  const grantKey = 'fake-serial-granted';
  const faultsKey = 'fake-serial-faults';
  const faults = () => JSON.parse(sessionStorage.getItem(faultsKey) ?? '{}');
  const record = { requests: 0, opens: [], signals: [], closes: 0 };
  const lost = () => new DOMException('The device has been lost.', 'NetworkError');

  class FakePort extends EventTarget {
    readable = null;
    writable = null;
    socket = null;
    controller = null;
    gone = false; // unplugged, and a new object came for the device

    getInfo() {
      return { usbVendorId: 0x0403, usbProductId: 0x6001 };
    }

    async open(options) {
      if (this.gone) throw lost();
      if (this.socket) throw new DOMException('The port is already open.', 'InvalidStateError');
      record.opens.push({ ...options });
      if (faults().openFails) throw new DOMException('Failed to open serial port.', faults().openFails);
      if (faults().openHeld) await new Promise((resolve) => (releaseOpen = resolve));
      const socket = new WebSocket(url);
      socket.binaryType = 'arraybuffer';
      await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = () => reject(new DOMException('Failed to open serial port.', 'NetworkError'));
      });
      this.socket = socket;
      this.readable = this.stream();
      this.writable = new WritableStream({
        write(chunk) {
          if (socket.readyState !== WebSocket.OPEN) throw lost();
          socket.send(chunk);
        },
      });
    }

    // The bytes from the socket as a new readable: the one after a line error continues the line.
    stream() {
      const socket = this.socket;
      return new ReadableStream({
        start: (controller) => {
          this.controller = controller;
          socket.onmessage = (e) => {
            try {
              controller.enqueue(new Uint8Array(e.data));
            } catch {
              // The stream ended with a line error that left no readable after it: a real port drops
              // what arrives then, and nothing is thrown at the page.
            }
          };
          socket.onclose = () => {
            try {
              controller.error(lost());
            } catch {
              // already closed by the page
            }
          };
        },
      });
    }

    // A break, a framing, parity or overrun error: the readable ends with it, the port stays open.
    lineError(name) {
      this.controller.error(new DOMException('A line error occurred.', name));
      this.readable = name === 'NetworkError' ? this.readable : this.stream();
    }

    async setSignals(signals) {
      if (!this.socket) throw new DOMException('The port is closed.', 'InvalidStateError');
      if (faults().signalsFail) throw new DOMException('Failed to set control signals.', faults().signalsFail);
      record.signals.push({ ...signals });
    }

    async close() {
      record.closes += 1;
      this.drop();
    }

    drop() {
      this.socket?.close();
      this.socket = null;
      this.readable = null;
      this.writable = null;
    }
  }

  let port = new FakePort();
  let releaseOpen = () => {};
  const serial = new EventTarget();
  // The browser fires connect and disconnect at the port, and they bubble to navigator.serial with the
  // port as their target.
  const fire = (type) => {
    port.dispatchEvent(new Event(type));
    const e = new Event(type, { bubbles: true });
    Object.defineProperty(e, 'target', { value: port });
    serial.dispatchEvent(e);
  };
  serial.requestPort = async () => {
    record.requests += 1;
    sessionStorage.setItem(grantKey, '1');
    return port;
  };
  serial.getPorts = async () => (sessionStorage.getItem(grantKey) ? [port] : []);
  Object.defineProperty(Navigator.prototype, 'serial', { configurable: true, get: () => serial });

  window.__serial = {
    record,
    // The cable pulled: the streams fail as the device goes, then disconnect.
    unplug() {
      port.drop();
      fire('disconnect');
    },
    // Plugged in again; newObject: as Chromium does, the device comes back as another port object.
    plug({ newObject = false } = {}) {
      if (newObject) {
        port.gone = true;
        port = new FakePort();
      }
      fire('connect');
    },
    lineError(name) {
      port.lineError(name);
    },
    setFaults(set) {
      sessionStorage.setItem(faultsKey, JSON.stringify(set));
    },
    releaseOpen() {
      releaseOpen();
    },
  };
}
