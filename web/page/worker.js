// The page's worker: large runs and the CSV of every ray, each on a fresh instance of the
// module (runner.js), away from the page's own thread. Messages in and out are objects:
// {kind, id, ...}; a run's reply is the module's, parsed.
"use strict";
let runner = null;
let limits = null;
let last = null;  // the instance of the last run shown, for the pointer's questions
let started = null;

onmessage = async event => {
  const m = event.data;
  if (m.kind === "init") {
    limits = m.limits;
    started = TolixRunner.fromBytes(m.wasm).then(r => { runner = r; });
    return;
  }
  await started;
  if (m.kind === "run") {
    // The page shows a bar for large beams only; a message costs the page a wake-up, so at
    // most one every 50 ms, and none for a beam that is done sooner than that.
    const inlinePoints = limits.inline_rays_across * limits.inline_rays_across;
    let reported = performance.now();
    const {reply, ms, instance} = await runner.run(m.view, m.values, (done, total) => {
      const now = performance.now();
      if (total > inlinePoints && now - reported >= 50) {
        reported = now;
        postMessage({kind: "progress", id: m.id, done, total});
      }
    });
    if (reply.ok) last = instance;
    postMessage({kind: "result", id: m.id, reply, ms});
  } else if (m.kind === "csv") {
    const instance = await runner.instance();
    postMessage({kind: "reply", id: m.id,
      reply: TolixRunner.withValues(instance, m.view, m.values, "tolix_web_run", ["number"], [1])});
  } else if (m.kind === "ray") {
    const reply = last ? TolixRunner.call(last, "tolix_web_ray_at", ["number", "number"], [m.x, m.y]) : {ok: null};
    postMessage({kind: "reply", id: m.id, reply});
  }
};
