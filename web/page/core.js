// The core in JavaScript's terms: each call of the binding (web/binding.cpp) with its strings
// passed as UTF-8 and its JSON answer parsed; files go in and come out as bytes (Uint8Array).
// An answer with an "error" member is thrown as a CoreError carrying it. Used by the page's
// worker (worker.js) and by the tests under Node.
'use strict';

var CoreError = class CoreError extends Error {
  constructor(error) {
    super(error.message);
    this.error = error; // {text, file, line, message}
  }
};

var Core = class Core {
  // kbModule: the emscripten module factory (KbCore), options passed to it.
  static async create(kbModule, options) {
    return new Core(await kbModule(options || {}));
  }

  constructor(m) {
    this.m = m;
  }

  // Calls the binding's function with string arguments (numbers pass as they are).
  call(name, ...args) {
    const m = this.m;
    const held = [];
    const passed = args.map((a) => {
      if (typeof a !== 'string') return a;
      const size = m.lengthBytesUTF8(a) + 1;
      const p = m._malloc(size);
      m.stringToUTF8(a, p, size);
      held.push(p);
      return p;
    });
    try {
      return this.answer(m['_' + name](...passed));
    } finally {
      held.forEach((p) => m._free(p));
    }
  }

  answer(pointer) {
    const json = JSON.parse(this.m.UTF8ToString(pointer));
    if (json.error) throw new CoreError(json.error);
    return json;
  }

  // kind: 0 rules, 1 facts, 2 questions, or -1 (by the name's extension).
  load(name, bytes, kind = -1) {
    const m = this.m;
    const p = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, p);
    try {
      return this.call('kb_load', name, p, bytes.length, kind);
    } finally {
      m._free(p);
    }
  }

  bytes(json) {
    const p = this.m._kb_bytes_data();
    return this.m.HEAPU8.slice(p, p + json.size);
  }

  logBytes() {
    return this.bytes(this.call('kb_log_bytes'));
  }

  saveBytes(kind) {
    return this.bytes(this.call('kb_save_bytes', kind));
  }

  clear() { return this.call('kb_clear'); }
  lists(limit) { return this.call('kb_lists', limit); }
  check() { return this.call('kb_check'); }
  needs(goal) { return this.call('kb_needs', goal); }
  begin(goal) { return this.call('kb_begin', goal); }
  answerWith(text) { return this.call('kb_answer', text); }
  dontKnow() { return this.call('kb_dont_know'); }
  back() { return this.call('kb_back'); }
  why() { return this.call('kb_why'); }
  anew() { return this.call('kb_anew'); }
  explanation() { return this.call('kb_explanation'); }
  how() { return this.call('kb_how'); }
};

if (typeof module !== 'undefined') module.exports = { Core, CoreError };
