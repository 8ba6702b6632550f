// The page's worker: the module's instance per run, so that each run's calls are those of
// a fresh tolix-preview process (its retry generator from the fixed state).
"use strict";
let compiled = null;
const progressRays = 201 * 201;  // the page's large beams start above this many grid points
let last = null;  // the instance of the last run shown, for the pointer's questions

function freshInstance(onTraceProgress) {
  return createTolixModule({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled, imports).then(instance => done(instance, compiled));
      return {};
    },
    onTraceProgress,
  });
}

// The instance for the next run, made while the page is idle after a run: a change of a
// field then waits only for the run itself.
let spare = null;

function prepareSpare() {
  const progress = {report: null};
  spare = freshInstance((done, total) => { if (progress.report) progress.report(done, total); })
    .then(module => ({module, progress}));
}

async function takeSpare(report) {
  if (spare === null) prepareSpare();
  const taken = await spare;
  spare = null;
  taken.progress.report = report;
  return taken.module;
}

onmessage = async event => {
  const m = event.data;
  if (m.kind === "init") {
    compiled = await WebAssembly.compile(m.wasm);
    return;
  }
  while (compiled === null) await new Promise(r => setTimeout(r, 5));
  if (m.kind === "defaults") {
    const module = await freshInstance();
    postMessage({kind: "reply", id: m.id, reply: module.ccall("tolix_web_defaults", "string", [], [])});
  } else if (m.kind === "run") {
    // The page shows a bar for large beams only; a message costs the page a wake-up, so at
    // most one every 50 ms, and none for a beam that is done sooner than that.
    let reported = performance.now();
    const module = await takeSpare((done, total) => {
      const now = performance.now();
      if (total > progressRays && now - reported >= 50) {
        reported = now;
        postMessage({kind: "progress", id: m.id, done, total});
      }
    });
    const t0 = performance.now();
    const reply = module.ccall("tolix_web_run", "string", ["string", "number"], [m.fields, 0]);
    const ms = performance.now() - t0;
    if (!reply.startsWith('{"error"')) last = module;
    postMessage({kind: "result", id: m.id, reply, ms});
    setTimeout(prepareSpare, 0);
  } else if (m.kind === "csv") {
    const module = await freshInstance();
    postMessage({kind: "reply", id: m.id, reply: module.ccall("tolix_web_run", "string", ["string", "number"], [m.fields, 1])});
  } else if (m.kind === "ray") {
    const reply = last ? last.ccall("tolix_web_ray", "string", ["number", "number"], [m.row, m.column]) : "null";
    postMessage({kind: "reply", id: m.id, reply});
  }
};
