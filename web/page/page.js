// The page: its fields, built from the module's option table; the URL query kept in step
// with them; and the module's runs (runner.js): a beam of up to the table's inline limit
// right here, a larger one in the worker with a progress bar. Every number shown comes from
// the module and the preview's C++ code; this script only moves values between them and
// the page.
"use strict";
(function () {
  const $ = id => document.getElementById(id);

  // What the page's tests watch, in one place: counters they can wait for, the last file
  // offered for download and the last view's times.
  const hooks = window.tolixHooks = {
    views: 0,         // views shown
    frames: 0,        // views laid out and painted
    refusals: 0,      // values the module refused
    downloads: 0,
    lastDownload: null,  // {name, blob}
    timings: null,       // {updateMs, workerMs, frameMs} of the last view
    waiting: [],
    // Resolves once the counter `what` has reached `count`.
    wait(what, count) {
      return new Promise(resolve => { hooks.waiting.push({what, count, resolve}); hooks.notify(); });
    },
    count(what) {
      hooks[what] += 1;
      hooks.notify();
    },
    notify() {
      hooks.waiting = hooks.waiting.filter(w => {
        if (hooks[w.what] < w.count) return true;
        w.resolve(hooks[w.what]);
        return false;
      });
    },
  };

  let table = null;     // the module's option table and limits
  let view = null;      // the view shown: its description from the table
  let runner = null;    // the module's instances here
  let checker = null;   // an instance that reads values without running
  let worker = null;
  let nextId = 1;
  let running = null;   // {id, values, large, started}
  let pending = null;   // the newest values waiting for the run before them
  let shown = null;     // the run on display: {reply, values, instance (here) or null (worker)}
  const waiting = new Map();  // id -> resolve, for the worker's answers that are not runs

  // ---- the fields, from the option table ----
  function pageOptions() {
    return view.options.filter(o => o.in_page);
  }

  function defaultOf(name) {
    return view.options.find(o => o.name === name).default;
  }

  function buildFields() {
    const box = $("fields");
    for (const group of view.groups) {
      const options = pageOptions().filter(o => o.group === group.name);
      if (options.length === 0) continue;
      const fieldset = document.createElement("fieldset");
      fieldset.id = "group-" + group.name;
      const legend = document.createElement("legend");
      legend.textContent = group.title;
      fieldset.appendChild(legend);
      for (const o of options) fieldset.appendChild(fieldRow(o));
      box.appendChild(fieldset);
    }
  }

  function fieldRow(o) {
    const row = document.createElement("div");
    row.className = "row";
    const label = document.createElement("label");
    label.htmlFor = o.name;
    label.textContent = o.name;
    if (o.host_entry) label.title = o.host_entry;
    row.appendChild(label);
    let control;
    if (o.kind === "choice") {
      control = document.createElement("select");
      for (const choice of o.choices) control.add(new Option(choice, choice));
      control.addEventListener("change", changed);
    } else if (o.kind === "flag") {
      control = document.createElement("input");
      control.type = "checkbox";
      control.addEventListener("change", changed);
    } else {
      if (o.host_entry) {
        const slider = document.createElement("input");
        slider.type = "range";
        slider.id = o.name + "-slider";
        slider.min = "-60";
        slider.max = "60";
        slider.step = "0.1";
        slider.setAttribute("aria-label", o.name + " slider");
        slider.addEventListener("input", () => { $(o.name).value = slider.value; changed(); });
        row.appendChild(slider);
      }
      control = document.createElement("input");
      control.type = "text";
      control.inputMode = o.kind === "whole" ? "numeric" : "decimal";
      control.addEventListener("input", () => { syncSlider(o.name); changed(); });
    }
    control.id = o.name;
    control.name = o.name;
    row.appendChild(control);
    if (o.kind === "flag") {
      const hint = document.createElement("span");
      hint.className = "hint";
      hint.textContent = o.summary;
      row.appendChild(hint);
    }
    const why = document.createElement("span");
    why.className = "why";
    why.id = o.name + "-why";
    row.appendChild(why);
    return row;
  }

  function syncSlider(name) {
    const slider = $(name + "-slider");
    const v = Number($(name).value);
    if (slider && $(name).value.trim() !== "" && Number.isFinite(v)) slider.value = String(v);
  }

  function setField(name, text) {
    const el = $(name);
    if (el.type === "checkbox") el.checked = text === "on";
    else el.value = text;
    syncSlider(name);
  }

  function fieldText(name) {
    const el = $(name);
    return el.type === "checkbox" ? (el.checked ? "on" : "off") : el.value;
  }

  // The view's values as the module reads them: a mirror takes its index after from the
  // index before, so the field, shown but disabled, is not given.
  function currentValues() {
    const values = {};
    for (const o of pageOptions()) {
      if (o.name === "index-after" && $("mirror").checked) continue;
      values[o.name] = fieldText(o.name);
    }
    return values;
  }

  function mirrorState() {
    $("index-after").disabled = $("mirror").checked;
  }

  // The URL holds every field that differs from its default, so a link reproduces a view.
  function updateQuery() {
    const query = new URLSearchParams();
    for (const [name, text] of Object.entries(currentValues())) {
      if (name === "mirror") {
        if (text === "on") query.set("mirror", "1");
      } else if (text.trim() !== defaultOf(name)) {
        query.set(name, text.trim());
      }
    }
    const text = query.toString();
    try {
      history.replaceState(null, "", location.pathname + (text ? "?" + text : ""));
    } catch (e) {
      // Some browsers refuse to rewrite a file:// address; the view itself is unaffected.
    }
  }

  function readQuery() {
    for (const [name, text] of new URLSearchParams(location.search)) {
      if ($(name) && pageOptions().some(o => o.name === name)) {
        setField(name, $(name).type === "checkbox" ? (["", "1", "on", "true"].includes(text) ? "on" : "off") : text);
      }
    }
  }

  function markProblem(problem) {
    for (const o of pageOptions()) {
      $(o.name).classList.remove("invalid");
      $(o.name).removeAttribute("aria-invalid");
      $(o.name + "-why").textContent = "";
    }
    if (!problem) return;
    const name = $(problem.option) ? problem.option : "rays";
    $(name).classList.add("invalid");
    $(name).setAttribute("aria-invalid", "true");
    $(name + "-why").textContent = problem.reason;
    $("status").textContent = problem.option + ": " + problem.reason + " (the view shows the last good values)";
  }

  // ---- the worker ----
  function wasmBytes() {
    return Uint8Array.from(atob($("tolix-wasm").textContent.trim()), c => c.charCodeAt(0));
  }

  function startWorker() {
    const source = [$("tolix-module-glue").textContent, $("tolix-runner-source").textContent,
      $("tolix-worker-source").textContent].join("\n");
    worker = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
    worker.onmessage = received;
    worker.onerror = e => { $("status").textContent = "the module's worker failed: " + e.message; };
    const bytes = wasmBytes();
    worker.postMessage({kind: "init", wasm: bytes.buffer, limits: table.limits}, [bytes.buffer]);
  }

  function ask(message) {
    const id = nextId++;
    return new Promise(resolve => {
      waiting.set(id, resolve);
      worker.postMessage(Object.assign({id}, message));
    });
  }

  // ---- runs ----
  function run(values, started) {
    const id = nextId++;
    const checked = TolixRunner.withValues(checker, view.name, values, "tolix_web_check");
    if (checked.error) {
      finished(id, checked, 0, null, {id, values, started});
      return;
    }
    const n = checked.ok.rays_across;
    running = {id, values, large: n > table.limits.inline_rays_across, started};
    if (!running.large) {
      runner.run(view.name, values).then(({reply, ms, instance}) => finished(id, reply, ms, instance));
      return;
    }
    $("progress").value = 0;
    $("progress").hidden = false;
    $("status").textContent = `tracing ${n} × ${n} rays in the worker; the view below is the last one until then`;
    worker.postMessage({kind: "run", id, view: view.name, values});
  }

  function finished(id, reply, ms, instance, refused = null) {
    const done = refused || running;
    if (!refused) {
      if (!running || id !== running.id) return;
      running = null;
      $("progress").hidden = true;
    }
    show(reply, done, ms, instance);
    if (pending && !running) {
      const next = pending;
      pending = null;
      run(next.values, next.started);
    }
  }

  function changed() {
    mirrorState();
    updateQuery();
    request(currentValues(), performance.now());
  }

  function request(values, started) {
    if (!running) {
      run(values, started);
      return;
    }
    pending = {values, started};
    if (running.large) {
      // A large beam takes long: stop it and start afresh with the newest values. The view
      // of the last finished run stays until the new one is ready.
      worker.terminate();
      for (const resolve of waiting.values()) resolve(null);
      waiting.clear();
      running = null;
      startWorker();
      const next = pending;
      pending = null;
      run(next.values, next.started);
    }
  }

  function received(event) {
    const m = event.data;
    if (m.kind === "progress") {
      if (running && m.id === running.id && running.large) $("progress").value = m.total > 0 ? m.done / m.total : 0;
    } else if (m.kind === "reply") {
      const resolve = waiting.get(m.id);
      waiting.delete(m.id);
      if (resolve) resolve(m.reply);
    } else if (m.kind === "result") {
      finished(m.id, m.reply, m.ms, null);
    }
  }

  // ---- the view ----
  function cell(tag, text) {
    const el = document.createElement(tag);
    el.textContent = text;
    return el;
  }

  function show(reply, done, moduleMs, instance) {
    if (reply.error) {
      markProblem(reply.error);
      hooks.count("refusals");
      return;
    }
    markProblem(null);
    const r = reply.ok;
    shown = {reply: r, values: done.values, instance};
    $("picture").innerHTML = r.svg;
    const head = $("facet-table").tHead;
    head.replaceChildren();
    const headRow = head.insertRow();
    for (const title of r.table.header) headRow.appendChild(cell("th", title));
    const body = $("facet-table").tBodies[0];
    body.replaceChildren();
    for (const row of r.table.rows) {
      const tr = body.insertRow();
      for (const value of row) tr.appendChild(cell("td", value));
    }
    $("counters").replaceChildren(...r.table.counters.map(([label, count]) => {
      const li = cell("li", label + ": ");
      const b = cell("b", count);
      b.dataset.counter = label;
      li.appendChild(b);
      return li;
    }));
    $("notes").replaceChildren(...r.notes.map(note => cell("li", "note: " + note)));
    $("entries").value = r.entries.join("\n");
    $("description").textContent = r.description;
    if ($("mirror").checked) $("index-after").value = String(r.index_after);
    const ms = performance.now() - done.started;
    $("status").textContent = `${r.rays} rays traced; updated in ${ms.toFixed(1)} ms ` +
      `(module and picture ${moduleMs.toFixed(1)} ms${instance ? "" : ", in the worker"})`;
    $("ray-info").textContent = "Point at a ray in the facet map to see its start, facet, hit, normal, path length and direction.";
    attachPointer();
    hooks.count("views");
    // The time until the frame after the one that shows the new view has begun, so that
    // the new view has been laid out and painted: what a designer waits.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      hooks.timings = {updateMs: ms, workerMs: moduleMs, frameMs: performance.now() - done.started};
      hooks.count("frames");
    }));
  }
  function vec(v) {
    return v ? "(" + v.map(x => x === null ? "NaN" : String(x)).join(", ") + ")" : "—";
  }

  // The ray under a point of the picture, as the module of the run on display answers.
  async function rayAt(x, y) {
    const reply = shown.instance ? TolixRunner.call(shown.instance, "tolix_web_ray_at", ["number", "number"], [x, y])
                                 : await ask({kind: "ray", x, y});
    return reply && reply.ok;
  }

  function attachPointer() {
    const svg = $("picture").querySelector("svg");
    if (!svg) return;
    const current = shown;
    let marker = null;
    let lastRay = "";
    svg.addEventListener("mousemove", async event => {
      const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(svg.getScreenCTM().inverse());
      const ray = await rayAt(point.x, point.y);
      if (!ray || shown !== current || lastRay === ray.row + "," + ray.column) return;
      lastRay = ray.row + "," + ray.column;
      if (!marker) {
        marker = document.createElementNS("http://www.w3.org/2000/svg", "circle");
        marker.setAttribute("r", "5");
        marker.setAttribute("fill", "none");
        marker.setAttribute("stroke", "#000");
        marker.setAttribute("stroke-width", "2");
        marker.setAttribute("pointer-events", "none");
        svg.appendChild(marker);
      }
      marker.setAttribute("cx", String(ray.marker[0]));
      marker.setAttribute("cy", String(ray.marker[1]));
      const lines = [`ray at row ${ray.row}, column ${ray.column}: start ${vec(ray.start)}`,
        `${ray.facet ? "facet " + ray.facet + (ray.retried ? " (by the module's retry)" : "") + ", " : ""}${ray.fate}`];
      if (ray.hit) {
        lines.push(`hit ${vec(ray.hit)}  normal ${vec(ray.normal)}`);
        lines.push(`path length ${ray.path_length}  direction ${vec(ray.direction)}`);
      } else if (ray.facet && !shown.reply.answers_kept) {
        lines.push(`(hit, normal, path length and direction are kept for beams of up to ${table.limits.kept_rays_across} rays across)`);
      }
      if (ray.screen) lines.push(`on the screen at ${vec(ray.screen)}`);
      $("ray-info").textContent = lines.join("\n");
    });
  }

  // ---- exports ----
  function download(name, type, text) {
    const blob = new Blob([text], {type});
    hooks.lastDownload = {name, blob};
    hooks.count("downloads");
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  async function exportCsv() {
    if (!shown) return;
    $("status").textContent = "writing the CSV of every ray…";
    const reply = await ask({kind: "csv", view: view.name, values: shown.values});
    if (reply && reply.ok) {
      download("tolix-preview-rays.csv", "text/csv", reply.ok.csv);
      $("status").textContent = "CSV written: tolix-preview-rays.csv";
    }
  }

  function copyEntries() {
    const text = $("entries").value;
    const done = () => { $("status").textContent = "the table entries are on the clipboard"; };
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(done, () => {});
    } else {
      $("entries").select();
      if (document.execCommand("copy")) done();
    }
  }

  // The module's Defaults answer is the twelve angles; the beam and the indices stay.
  function applyDefaults() {
    for (const o of pageOptions()) {
      if (o.host_entry) setField(o.name, o.default);
    }
    changed();
  }

  // ---- start ----
  async function start() {
    runner = await TolixRunner.fromBytes(wasmBytes());
    checker = await runner.instance();
    table = TolixRunner.call(checker, "tolix_web_table").ok;
    view = table.views[0];
    startWorker();
    buildFields();
    for (const o of pageOptions()) setField(o.name, o.default);
    readQuery();
    $("defaults").addEventListener("click", applyDefaults);
    $("export-svg").addEventListener("click", () => {
      if (shown) download("tolix-preview.svg", "image/svg+xml", shown.reply.svg);
    });
    $("export-csv").addEventListener("click", exportCsv);
    $("copy-entries").addEventListener("click", copyEntries);
    mirrorState();
    updateQuery();
    request(currentValues(), performance.now());
  }

  start();
})();
