// The page: its fields, built from the module's option table for the view shown (the beam
// through the pyramid, or the pupils on a detector); the URL query kept in step with them;
// and the module's runs (runner.js): a run the module calls small right here, a larger one
// (a large beam, a Monte Carlo) in a worker with a progress bar and a stop button, and the
// CSV in a worker of its own. Every number shown comes from the module and the preview's C++
// code; this script only moves values between them and the page.
"use strict";
(function () {
  const $ = id => document.getElementById(id);

  // What the page's tests watch, in one place: counters they can wait for, the last file
  // offered for download and the last view's times.
  const hooks = window.tolixHooks = {
    views: 0,         // views shown
    frames: 0,        // views laid out and painted
    refusals: 0,      // values the module refused
    downloads: 0,     // files offered
    designs: 0,       // design files opened or refused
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
  let nextId = 1;
  let running = null;   // {id, values, large, started}
  let pending = null;   // the newest values waiting for the run before them
  let shown = null;     // the run on display: {reply, values, instance (here) or null (worker)}
  let selected = null;  // the ray shown under the picture: {row, column}
  const setAside = {};  // a set option's own text while the flag that sets it is on

  // What differs between the views beyond their fields: the files they offer and what the
  // Defaults button sets (the beam: the module's Defaults answer, the twelve angles; the
  // pupils: every field).
  const viewFiles = {
    beam: {
      svg: "tolix-preview.svg", csv: "tolix-preview-rays.csv",
      csvJob: reply => `writing the CSV of ${reply.rays_across} × ${reply.rays_across} rays`,
      csvDone: ok => `${ok.rays} lines of rays`,
      reset: o => Boolean(o.host_entry),
    },
    pupils: {
      svg: "tolix-pupils.svg", csv: "tolix-pupils.csv", json: "tolix-pupils.json",
      csvJob: () => "writing the CSV of the pupil bench",
      csvDone: ok => `${ok.lines} lines`,
      reset: () => true,
    },
  };

  // ---- workers ----
  function wasmBytes() {
    return Uint8Array.from(atob($("tolix-wasm").textContent.trim()), c => c.charCodeAt(0));
  }

  // A worker with its requests: each one answered by one reply, with progress and pieces
  // before it. Stopping it answers every open request with null.
  class Lane {
    constructor() {
      this.worker = null;
      this.requests = new Map();
    }
    request(message, {onProgress = null, onPiece = null} = {}) {
      if (!this.worker) this.start();
      const id = nextId++;
      return new Promise(resolve => {
        this.requests.set(id, {resolve, onProgress, onPiece});
        this.worker.postMessage(Object.assign({id}, message));
      });
    }
    start() {
      const source = [$("tolix-module-glue").textContent, $("tolix-runner-source").textContent,
        $("tolix-worker-source").textContent].join("\n");
      this.worker = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
      this.worker.onmessage = event => this.received(event.data);
      this.worker.onerror = e => { $("status").textContent = "the module's worker failed: " + e.message; };
      const bytes = wasmBytes();
      this.worker.postMessage({kind: "init", wasm: bytes.buffer}, [bytes.buffer]);
    }
    received(m) {
      const r = this.requests.get(m.id);
      if (!r) return;
      if (m.kind === "progress") {
        if (r.onProgress) r.onProgress(m.total > 0 ? m.done / m.total : 0);
      } else if (m.kind === "csv-piece") {
        if (r.onPiece) r.onPiece(m.piece);
      } else if (m.kind === "reply") {
        this.requests.delete(m.id);
        r.resolve(m);
      }
    }
    stop() {
      if (this.worker) this.worker.terminate();
      this.worker = null;
      for (const r of this.requests.values()) r.resolve(null);
      this.requests.clear();
    }
  }
  const lanes = {views: new Lane(), exports: new Lane()};

  // A job's row under the fields: its labelled bar and its stop button.
  function job(prefix) {
    const parts = [$(prefix + "progress"), $(prefix + "progress-label"), $(prefix + "stop")];
    return {
      show(label) {
        parts[1].textContent = label;
        parts[0].value = 0;
        for (const p of parts) p.hidden = false;
      },
      progress(fraction) { parts[0].value = fraction; },
      hide() { for (const p of parts) p.hidden = true; },
    };
  }
  const viewJob = job("");
  const csvJob = job("csv-");

  // ---- the fields, from the option table ----
  function pageOptions() {
    return view.options.filter(o => o.in_page);
  }

  function optionOf(name) {
    return view.options.find(o => o.name === name);
  }

  function element(tag, properties = {}, text = "") {
    const el = document.createElement(tag);
    Object.assign(el, properties);
    if (text) el.textContent = text;
    return el;
  }

  function buildFields() {
    const box = $("fields");
    box.replaceChildren();
    for (const group of view.groups) {
      const options = pageOptions().filter(o => o.group === group.name);
      if (options.length === 0) continue;
      const fieldset = element("fieldset", {id: "group-" + group.name});
      // A folded group (few need it) opens on a click; it is open while a field in it differs
      // from its default, as after an address that sets one.
      const rows = group.folded ? element("details", {id: "fold-" + group.name}) : fieldset;
      if (group.folded) {
        rows.appendChild(element("summary", {}, group.title));
        fieldset.appendChild(rows);
      } else {
        fieldset.appendChild(element("legend", {}, group.title));
      }
      for (const o of options) rows.appendChild(fieldRow(o));
      box.appendChild(fieldset);
    }
  }

  // One option's row: what a designer reads (its label and summary, its host's table entry),
  // its control, its help (shown while the row has the focus) and why a value was refused.
  function fieldRow(o) {
    const row = element("div", {className: "row" + (o.slider_limit > 0 ? " angle" : "")});
    const label = element("label", {htmlFor: o.name, title: o.help});
    label.appendChild(element("b", {}, o.label));
    label.appendChild(element("span", {className: "summary"}, " " + o.summary));
    if (o.host_entry) label.appendChild(element("code", {className: "entry"}, o.host_entry));
    row.appendChild(label);
    const controls = element("div", {className: "controls"});
    let control;
    if (o.kind === "choice") {
      control = element("select");
      for (const choice of o.choices) control.add(new Option(choice, choice));
      control.addEventListener("change", changed);
    } else if (o.kind === "flag") {
      control = element("input", {type: "checkbox"});
      control.addEventListener("change", () => { setterChanged(o); changed(); });
    } else {
      if (o.slider_limit > 0) controls.appendChild(angleSlider(o));
      control = element("input", {type: "text", inputMode: o.kind === "whole" ? "numeric" : "decimal"});
      control.addEventListener("input", () => { syncSlider(o.name); setterChanged(o); changed(); });
    }
    control.id = o.name;
    control.name = o.name;
    control.setAttribute("aria-describedby", o.name + "-help " + o.name + "-why");
    controls.appendChild(control);
    if (o.symbol) controls.appendChild(element("span", {className: "unit"}, o.symbol));
    row.appendChild(controls);
    const help = [o.help, "takes " + o.rule].filter(Boolean).join("; ");
    row.appendChild(element("span", {className: "help", id: o.name + "-help"}, help));
    row.appendChild(element("span", {className: "why", id: o.name + "-why"}));
    return row;
  }

  // An angle's slider, for moving it by hand, over the table's limit either way in 600 steps.
  // A press on its track away from the thumb steps the angle by ten steps towards the press
  // (a degree on the beam's), rather than jumping to the track's value there (the middle of
  // the track is a flat facet).
  function angleSlider(o) {
    const limit = o.slider_limit;
    const slider = element("input", {type: "range", id: o.name + "-slider", min: String(-limit), max: String(limit),
      step: String(limit / 600)});
    slider.setAttribute("aria-label", o.label + " slider");
    slider.addEventListener("input", () => { $(o.name).value = slider.value; changed(); });
    slider.addEventListener("pointerdown", event => {
      const box = slider.getBoundingClientRect();
      const thumb = 8;  // half the thumb's width, in pixels
      const fraction = (Number(slider.value) - Number(slider.min)) / (Number(slider.max) - Number(slider.min));
      const at = box.left + thumb + fraction * (box.width - 2 * thumb);
      if (Math.abs(event.clientX - at) <= thumb + 2) return;  // on the thumb: drag as usual
      event.preventDefault();
      const value = Number($(o.name).value);
      if ($(o.name).value.trim() === "" || !Number.isFinite(value)) return;
      slider.value = String(value + (event.clientX > at ? 1 : -1) * limit / 60);
      $(o.name).value = slider.value;
      changed();
    });
    return slider;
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

  // An option that sets another (mirror sets index-after, a pupil's distance its diameter):
  // while it is on, or holds a value, the other field is shown, disabled, with the value the
  // run used; turned off or emptied, it gets back the text it had before.
  function setsNow(o) {
    return o.kind === "flag" ? $(o.name).checked : $(o.name).value.trim() !== "";
  }

  function setterChanged(o) {
    if (!o.sets) return;
    if (setsNow(o)) {
      if (!(o.sets in setAside)) setAside[o.sets] = $(o.sets).value;
    } else if (o.sets in setAside) {
      $(o.sets).value = setAside[o.sets];
      delete setAside[o.sets];
    }
    setState();
  }

  function setState() {
    for (const o of pageOptions()) {
      if (o.sets) $(o.sets).disabled = setsNow(o);
    }
  }

  // The view's values as the module reads them; an option that an "on" flag sets is not given.
  function currentValues() {
    const values = {};
    for (const o of pageOptions()) {
      if (!$(o.name).disabled) values[o.name] = fieldText(o.name);
    }
    return values;
  }

  // The URL holds the view's values that differ from their defaults, so a link reproduces
  // the view.
  function updateQuery() {
    const query = new URLSearchParams();
    if (view !== table.views[0]) query.set("view", view.name);
    for (const [name, text] of Object.entries(currentValues())) {
      if (text.trim() !== optionOf(name).default) query.set(name, optionOf(name).kind === "flag" ? "1" : text.trim());
    }
    const text = query.toString();
    try {
      history.replaceState(null, "", location.pathname + (text ? "?" + text : ""));
    } catch (e) {
      // Some browsers refuse to rewrite a file:// address; the view itself is unaffected.
    }
  }

  // The address's values, read by the module: the fields take those it accepts, and the page
  // says which it refused and why; those fields keep their defaults.
  function readQuery() {
    for (const [name, text] of new URLSearchParams(location.search)) {
      if (name !== "view") checker.module.ccall("tolix_web_give", null, ["string", "string"], [name, text]);
    }
    const reply = TolixRunner.call(checker, "tolix_web_query", ["string"], [view.name]).ok;
    for (const a of reply.accepted) setField(a.option, a.text);
    const notice = $("notice");
    notice.replaceChildren();
    if (reply.refused.length > 0) {
      notice.appendChild(element("span", {}, "Not taken from the address: "));
      reply.refused.forEach((r, i) => {
        if (i > 0) notice.appendChild(document.createTextNode("; "));
        notice.appendChild(element("code", {}, r.option + "=" + r.text));
        notice.appendChild(document.createTextNode(" (" + r.reason + ")"));
      });
      notice.appendChild(document.createTextNode(". The view shows the default" +
        (reply.refused.length > 1 ? "s" : "") + " instead."));
    }
    notice.hidden = reply.refused.length === 0;
  }

  function markProblem(problem) {
    for (const o of pageOptions()) {
      $(o.name).classList.remove("invalid");
      $(o.name).removeAttribute("aria-invalid");
      $(o.name + "-why").textContent = "";
    }
    if (!problem) return;
    const o = optionOf(problem.option);
    if (o && $(o.name)) {
      $(o.name).classList.add("invalid");
      $(o.name).setAttribute("aria-invalid", "true");
      $(o.name + "-why").textContent = problem.reason;
    }
    $("status").textContent = (o ? o.label : problem.option) + ": " + problem.reason +
      (shown ? " (the view shows the last good values)" : "");
  }

  // ---- runs ----
  function changed() {
    setState();
    updateQuery();
    request(currentValues(), performance.now());
  }

  function request(values, started) {
    const checked = TolixRunner.withValues(checker, view.name, values, "tolix_web_check");
    if (checked.error) {
      markProblem(checked.error);
      hooks.count("refusals");
      return;
    }
    markProblem(null);
    // A long run's size stands in its bar's label: "tracing ... in the worker (about ...)".
    const {large, job, size} = checked.ok;
    const label = size ? `${job} (${size})` : job;
    if (running && !running.large) {
      pending = {values, started, large, label};
      return;
    }
    if (running) {
      // A large beam takes long: stop it and start afresh with the newest values. The view
      // of the last finished run stays until the new one is ready.
      lanes.views.stop();
      running = null;
    }
    begin(values, started, large, label);
  }

  function begin(values, started, large, label) {
    const id = nextId++;
    running = {id, values, large, started};
    if (!large) {
      runner.run(view.name, values).then(({reply, ms, instance}) => finished(id, reply, ms, instance));
      return;
    }
    viewJob.show(label);
    $("status").textContent = "the view below is the last one until the new one is ready";
    lanes.views.request({kind: "run", view: view.name, values}, {onProgress: f => viewJob.progress(f)})
      .then(m => { if (m) finished(id, m.reply, m.ms, null); });
  }

  function finished(id, reply, ms, instance) {
    if (!running || id !== running.id) return;
    const done = running;
    running = null;
    if (done.large) viewJob.hide();
    show(reply, done, ms, instance);
    if (pending) {
      const next = pending;
      pending = null;
      begin(next.values, next.started, next.large, next.label);
    }
  }

  function stopView() {
    if (!running || !running.large) return;
    lanes.views.stop();
    running = null;
    viewJob.hide();
    $("status").textContent = "stopped: the view shows the last run that finished" +
      (shown ? "" : " (none yet)");
  }

  // ---- the view ----
  function cell(tag, text) {
    return element(tag, {}, text);
  }

  function show(reply, done, moduleMs, instance) {
    if (reply.error) {
      markProblem(reply.error);
      hooks.count("refusals");
      return;
    }
    const r = reply.ok;
    shown = {reply: r, values: done.values, instance};
    selected = null;
    renderers[view.name](r);
    for (const o of pageOptions()) {
      if ($(o.name).disabled) setField(o.name, r.values[o.name]);  // as the run used it
    }
    const ms = performance.now() - done.started;
    $("status").textContent = `${r.summary}; updated in ${ms.toFixed(1)} ms ` +
      `(module and picture ${moduleMs.toFixed(1)} ms${instance ? "" : ", in the worker"})`;
    hooks.count("views");
    // The time until the frame after the one that shows the new view has begun, so that
    // the new view has been laid out and painted: what a designer waits.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      hooks.timings = {updateMs: ms, workerMs: moduleMs, frameMs: performance.now() - done.started};
      hooks.count("frames");
    }));
  }

  // How each view shows the module's reply to its run.
  const renderers = {beam: showBeam, pupils: showPupils};

  function showBeam(r) {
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
    $("ray-info").textContent = "Point at a ray of the facet map, tap it, or focus the picture and use the arrow " +
      "keys, to see its start, facet, hit, normal, path length and direction.";
  }

  // The pupil view: its panels side by side, the warnings, the bench and the tables, each
  // cell as the command line prints it.
  function showPupils(r) {
    $("pupil-panels").replaceChildren(...r.panels.map(p => {
      const figure = element("figure", {id: "panel-" + p.name});
      figure.innerHTML = p.svg;
      return figure;
    }));
    $("pupil-warnings").replaceChildren(...r.warnings.map(w => cell("li", "warning: " + w)));
    $("pupil-facts").replaceChildren(...r.facts.map(f => cell("li", f)));
    $("pupil-tables").replaceChildren(...r.tables.map(t => {
      const box = element("div", {className: "table-box"});
      box.appendChild(element("h3", {}, t.title));
      const tableEl = element("table", {id: "pupil-table-" + t.id});
      const headRow = tableEl.createTHead().insertRow();
      for (const title of t.header) headRow.appendChild(cell("th", title));
      const body = tableEl.createTBody();
      for (const row of t.rows) {
        const tr = body.insertRow();
        for (const value of row) {
          const td = tr.appendChild(cell("td", value));
          if (/^[A-Za-z]/.test(value)) td.className = "word";  // a name, to the left as printed
        }
      }
      box.appendChild(tableEl);
      return box;
    }));
    $("description").textContent = r.description;
  }

  // ---- a ray of the facet map, under the pointer, a tap or the arrow keys ----
  function vec(v) {
    return v ? "(" + v.map(x => x === null ? "NaN" : String(x)).join(", ") + ")" : "—";
  }

  async function ask(kind, message) {
    const current = shown;
    const reply = current.instance ? TolixRunner.call(current.instance, kind === "ray" ? "tolix_web_ray_at" : "tolix_web_ray",
      ["number", "number"], kind === "ray" ? [message.x, message.y] : [message.row, message.column])
      : (await lanes.views.request(Object.assign({kind}, message)) || {}).reply;
    return shown === current && reply ? reply.ok : null;
  }

  async function pointAt(clientX, clientY) {
    const svg = $("picture").querySelector("svg");
    if (!svg || !shown || view.name !== "beam") return;
    const point = new DOMPoint(clientX, clientY).matrixTransform(svg.getScreenCTM().inverse());
    showRay(await ask("ray", {x: point.x, y: point.y}));
  }

  async function moveSelection(rows, columns) {
    if (!shown || view.name !== "beam") return;
    const n = shown.reply.rays_across;
    const from = selected || {row: (n - 1) >> 1, column: (n - 1) >> 1};
    const clamp = v => Math.min(n - 1, Math.max(0, v));
    showRay(await ask("ray-grid", {row: clamp(from.row + (selected ? rows : 0)),
      column: clamp(from.column + (selected ? columns : 0))}));
  }

  function showRay(ray) {
    if (!ray || (selected && selected.row === ray.row && selected.column === ray.column)) return;
    selected = {row: ray.row, column: ray.column};
    const svg = $("picture").querySelector("svg");
    let marker = svg.querySelector("#ray-marker");
    if (!marker) {
      marker = document.createElementNS("http://www.w3.org/2000/svg", "circle");
      marker.id = "ray-marker";
      for (const [k, v] of [["r", "5"], ["fill", "none"], ["stroke", "#000"], ["stroke-width", "2"],
        ["pointer-events", "none"]]) marker.setAttribute(k, v);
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
      lines.push(`(hit, normal, path length and direction are kept for beams of up to ` +
        `${table.limits.kept_rays_across} rays across)`);
    }
    if (ray.screen) lines.push(`on the screen at ${vec(ray.screen)}`);
    $("ray-info").textContent = lines.join("\n");
  }

  function attachPicture() {
    const picture = $("picture");
    picture.addEventListener("mousemove", event => pointAt(event.clientX, event.clientY));
    // A tap (touch or pen) shows the ray under it; a mouse shows it by hovering.
    picture.addEventListener("pointerdown", event => {
      if (event.pointerType !== "mouse") pointAt(event.clientX, event.clientY);
    });
    const steps = {ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [1, 0], ArrowDown: [-1, 0],
      PageUp: [10, 0], PageDown: [-10, 0]};
    picture.addEventListener("keydown", event => {
      const step = steps[event.key];
      if (!step) return;
      event.preventDefault();
      moveSelection(step[0], step[1]);
    });
  }

  // ---- exports ----
  function download(name, type, parts) {
    const blob = new Blob(parts, {type});
    hooks.lastDownload = {name, blob};
    hooks.count("downloads");
    const a = element("a", {href: URL.createObjectURL(blob), download: name});
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  // The CSV (of every ray, or of the pupil bench's answers), written by the module in the
  // export worker piece by piece, with a bar and a stop button; the views go on meanwhile.
  async function exportCsv() {
    if (!shown || $("export-csv").disabled) return;
    const files = viewFiles[view.name];
    const pieces = [];
    $("export-csv").disabled = true;
    csvJob.show(files.csvJob(shown.reply));
    const m = await lanes.exports.request({kind: "csv", view: view.name, values: shown.values},
      {onProgress: f => csvJob.progress(f), onPiece: piece => pieces.push(piece)});
    csvJob.hide();
    $("export-csv").disabled = false;
    if (m && m.reply.ok) {
      download(files.csv, "text/csv", pieces);
      $("status").textContent = `CSV written: ${files.csv}, ${files.csvDone(m.reply.ok)}`;
    }
  }

  // The SVG and the JSON of the run shown: the beam's picture came with its reply; the
  // pupils' files are written from the run kept by its instance, here or in the worker.
  async function exportFile(kind, type) {
    const current = shown;
    if (!current) return;
    let text = kind === "svg" ? current.reply.svg : undefined;
    if (text === undefined) {
      const reply = current.instance ? TolixRunner.call(current.instance, "tolix_web_file", ["string"], [kind])
        : (await lanes.views.request({kind: "file", file: kind}) || {}).reply;
      if (shown !== current) return;
      if (!reply || !reply.ok) {
        // A stopped worker takes the run it kept with it.
        $("status").textContent = "this view's files went with the stopped run: change a field to run it again";
        return;
      }
      text = reply.ok.text;
    }
    download(viewFiles[view.name][kind], type, [text]);
  }

  // A design file (a JSON the command line, Python or this page wrote) into the fields and the
  // address, then run; a file refused leaves every field as it was and says why.
  async function openDesign(file) {
    const notice = $("notice");
    // A file longer than the module's limit is not read: the module refuses it by its length.
    const bytes = file.size > table.limits.design_bytes ? {length: file.size}
      : new Uint8Array(await file.arrayBuffer());
    const reply = bytes instanceof Uint8Array ? TolixRunner.design(checker, view.name, bytes, table.limits.design_bytes)
      : TolixRunner.call(checker, "tolix_web_design", ["string", "number"], [view.name, table.limits.design_bytes + 1]);
    notice.replaceChildren();
    if (reply.error) {
      const o = optionOf(reply.error.option);
      notice.appendChild(element("span", {}, "Not opened: "));
      notice.appendChild(element("code", {}, file.name));
      notice.appendChild(document.createTextNode(": " + (o ? o.name + ": " : "") + reply.error.reason +
        ". The fields are as they were."));
      notice.hidden = false;
      $("status").textContent = "the design " + file.name + " was not opened";
      hooks.count("designs");
      return;
    }
    const given = Object.fromEntries(reply.ok.values.map(v => [v.option, v.text]));
    for (const o of pageOptions()) {
      if (o.sets && o.sets in setAside) delete setAside[o.sets];
      setField(o.name, o.name in given ? given[o.name] : o.default);
    }
    for (const o of pageOptions()) {
      if (o.sets && $(o.name).checked) setAside[o.sets] = optionOf(o.sets).default;
      const fold = $(o.name).closest("details");
      if (fold) fold.open = fold.open || fieldText(o.name).trim() !== o.default;
    }
    if (reply.ok.defaults.length > 0) {
      notice.appendChild(element("span", {}, "Opened "));
      notice.appendChild(element("code", {}, file.name));
      const fields = reply.ok.defaults.map(name => optionOf(name).label).join(", ");
      notice.appendChild(document.createTextNode(": it holds no " + fields + " (a design of an earlier version): " +
        (reply.ok.defaults.length > 1 ? "they show their defaults." : "it shows its default.")));
    }
    notice.hidden = reply.ok.defaults.length === 0;
    hooks.count("designs");
    changed();
  }

  function chooseDesign() {
    $("design-file").click();
  }

  function stopCsv() {
    lanes.exports.stop();
    $("status").textContent = "the CSV was stopped; nothing was written";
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

  // The beam's Defaults are the module's Defaults answer, the twelve angles, which the table
  // carries; the beam and the indices stay. The pupils' are every field's. No run needs to
  // finish first.
  function applyDefaults() {
    for (const o of pageOptions()) {
      if (viewFiles[view.name].reset(o)) {
        if (o.sets && o.sets in setAside) delete setAside[o.sets];
        setField(o.name, o.default);
      }
    }
    changed();
  }

  // ---- start ----
  async function startPage() {
    runner = await TolixRunner.fromBytes(wasmBytes());
    checker = await runner.instance();
    table = TolixRunner.call(checker, "tolix_web_table").ok;
    // The view the address asks for (?view=NAME), or the first; a link to each other one.
    const asked = new URLSearchParams(location.search).get("view");
    view = table.views.find(v => v.name === asked) || table.views[0];
    const nav = $("views");
    nav.replaceChildren(...table.views.map(v => {
      const a = element("a", {href: "?view=" + encodeURIComponent(v.name)}, v.title);
      if (v === view) a.setAttribute("aria-current", "page");
      return a;
    }));
    nav.hidden = table.views.length < 2;
    for (const el of document.querySelectorAll("[data-view]")) el.hidden = el.dataset.view !== view.name;
    for (const el of document.querySelectorAll("[data-design]")) el.hidden = !view.takes_design;
    document.title = "tolix-preview in the browser: " + view.title;
    buildFields();
    for (const o of pageOptions()) setField(o.name, o.default);
    readQuery();
    for (const o of pageOptions()) {
      if (o.sets && setsNow(o)) setAside[o.sets] = optionOf(o.sets).default;
      const fold = $(o.name).closest("details");
      if (fold && fieldText(o.name).trim() !== o.default) fold.open = true;
    }
    attachPicture();
    $("defaults").addEventListener("click", applyDefaults);
    $("export-svg").addEventListener("click", () => exportFile("svg", "image/svg+xml"));
    $("export-json").addEventListener("click", () => exportFile("json", "application/json"));
    $("open-design").addEventListener("click", chooseDesign);
    $("design-file").addEventListener("change", event => {
      const file = event.target.files[0];
      event.target.value = "";  // the same file chosen again is opened again
      if (file) openDesign(file);
    });
    $("export-csv").addEventListener("click", exportCsv);
    $("copy-entries").addEventListener("click", copyEntries);
    $("stop").addEventListener("click", stopView);
    $("csv-stop").addEventListener("click", stopCsv);
    setState();
    updateQuery();
    request(currentValues(), performance.now());
  }

  startPage().catch(error => {
    $("status").textContent = "the page could not start the module: " + error;
    throw error;
  });
})();
