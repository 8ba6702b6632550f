// The page's workers: large runs, and the CSV of every ray, each on a fresh instance of the
// module (runner.js), away from the page's own thread. The page starts one worker for views
// and one for exports, so that neither waits behind the other. Messages in and out are
// objects, {kind, id, ...}: the page asks ("run", "csv", "ray", "ray-grid", "file"), the worker
// reports "progress" and "csv-piece" and ends every request with one "reply", the module's
// reply parsed.
"use strict";
let runner = null;
let last = null;  // the instance of the last run, for the pointer's questions
let started = null;

// Progress for the page at most every 50 ms: a message costs the page a wake-up.
function reporter(id) {
  let reported = performance.now();
  return (done, total) => {
    const now = performance.now();
    if (total > 0 && now - reported >= 50) {
      reported = now;
      postMessage({kind: "progress", id, done, total});
    }
  };
}

onmessage = async event => {
  const m = event.data;
  if (m.kind === "init") {
    started = TolixRunner.fromBytes(m.wasm).then(r => { runner = r; });
    return;
  }
  await started;
  if (m.kind === "run") {
    // Only the runs the module calls large come here; the page shows their bar.
    const {reply, ms, instance} = await runner.run(m.view, m.values, reporter(m.id));
    if (reply.ok) last = instance;
    postMessage({kind: "reply", id: m.id, reply, ms});
  } else if (m.kind === "csv") {
    // As tolix-preview --csv writes it, in pieces of about a megabyte while the beam is traced.
    const instance = await runner.instance();
    instance.progress.report = reporter(m.id);
    instance.module.onCsvPiece = piece => postMessage({kind: "csv-piece", id: m.id, piece}, [piece.buffer]);
    const reply = TolixRunner.withValues(instance, m.view, m.values, "tolix_web_csv", ["number"], [1 << 20]);
    postMessage({kind: "reply", id: m.id, reply});
  } else if (m.kind === "ray") {
    const reply = last ? TolixRunner.call(last, "tolix_web_ray_at", ["number", "number"], [m.x, m.y]) : {ok: null};
    postMessage({kind: "reply", id: m.id, reply});
  } else if (m.kind === "file") {
    const reply = last ? TolixRunner.call(last, "tolix_web_file", ["string"], [m.file]) : {ok: null};
    postMessage({kind: "reply", id: m.id, reply});
  } else if (m.kind === "ray-grid") {
    const reply = last ? TolixRunner.call(last, "tolix_web_ray", ["number", "number"], [m.row, m.column]) : {ok: null};
    postMessage({kind: "reply", id: m.id, reply});
  }
};
