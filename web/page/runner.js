// The module's instances, for the page and for its worker alike (both load this script
// after the module's glue). A run gets an instance of its own, fresh, so that the module's
// retry generator starts from its fixed state and the run makes the calls of a fresh
// tolix-preview process; the next instance is made while the page is idle, so that a change
// of a field waits only for the run itself.
//
// Every call answers a parsed object: {ok: ...} or {error: {option, reason}}.
"use strict";
class TolixRunner {
  constructor(compiled) {
    this.compiled = compiled;
    this.spare = null;
  }

  static async fromBytes(bytes) {
    return new TolixRunner(await WebAssembly.compile(bytes));
  }

  // A new instance; its `progress.report(done, total)` hears how far a trace has come.
  instance() {
    const compiled = this.compiled;
    const progress = {report: null};
    return createTolixModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then(instance => done(instance, compiled));
        return {};
      },
      onTraceProgress(done, total) {
        if (progress.report) progress.report(done, total);
      },
    }).then(module => ({module, progress}));
  }

  // The instance for the next run: the one made while idle, and another one made after it.
  async fresh(report = null) {
    const taken = await (this.spare || this.instance());
    this.spare = null;
    taken.progress.report = report;
    setTimeout(() => { if (!this.spare) this.spare = this.instance(); }, 0);
    return taken;
  }

  // One of the module's functions, its JSON reply parsed.
  static call(instance, name, argTypes = [], args = []) {
    return JSON.parse(instance.module.ccall(name, "string", argTypes, args));
  }

  // A view's values ({option: text}) handed to the module, then `name` called on them. In one
  // call where no value holds the two separators, which no field can; else one by one.
  static withValues(instance, view, values, name, argTypes = [], args = []) {
    const entries = Object.entries(values).map(([option, text]) => [option, String(text)]);
    if (entries.every(([option, text]) => !/[\x1e\x1f]/.test(option + text))) {
      instance.module.ccall("tolix_web_give_all", null, ["string"],
        [entries.map(([option, text]) => option + "\x1f" + text).join("\x1e")]);
    } else {
      for (const [option, text] of entries) {
        instance.module.ccall("tolix_web_give", null, ["string", "string"], [option, text]);
      }
    }
    return TolixRunner.call(instance, name, ["string", ...argTypes], [view, ...args]);
  }

  // A design file's bytes (a Uint8Array) read by the module for the view: {ok: {values,
  // defaults}} or {error}. A file beyond the module's limit is refused by its length alone.
  static design(instance, view, bytes, limit) {
    const length = Math.min(bytes.length, limit + 1);
    instance.module.designBytes = bytes.length <= limit ? bytes : new Uint8Array(0);
    try {
      return TolixRunner.call(instance, "tolix_web_design", ["string", "number"], [view, length]);
    } finally {
      instance.module.designBytes = null;
    }
  }

  // One run on a fresh instance: the reply, the milliseconds the module took (trace, table
  // and picture), and the instance, which answers the pointer's questions about this run.
  async run(view, values, report = null) {
    const instance = await this.fresh(report);
    const started = performance.now();
    const reply = TolixRunner.withValues(instance, view, values, "tolix_web_run");
    return {reply, ms: performance.now() - started, instance};
  }
}
