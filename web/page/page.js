// The page: its fields, the URL query kept in step with them, and the module's runs: a
// beam of up to 201 rays across right here (some 15 ms), a larger one in a worker with a
// progress bar. Every number shown comes from the module and the preview's C++ code; this
// script only moves text between them and the page.
"use strict";
(function () {
  const angleFields = [];
  for (const [kind, entry] of [["b", "param[%d]"], ["db", "extra[%d]"], ["dt", "extra[%d]"]]) {
    for (let k = 1; k <= 4; k++) {
      const index = kind === "b" ? k - 1 : kind === "db" ? k : k + 4;
      angleFields.push({name: "angle-" + kind + k, entry: entry.replace("%d", index)});
    }
  }
  const numberFields = ["index-before", "index-after", "beam-width", "rays", "tilt-x", "tilt-y", "screen"];
  const allFields = angleFields.map(f => f.name).concat(numberFields, ["beam", "mirror"]);
  const largeBeam = 201;  // rays across above which a run may be stopped for a newer one

  const $ = id => document.getElementById(id);
  let defaults = null;  // every field's default, from the module
  let worker = null;
  let nextId = 1;
  let running = null;   // {id, fields, large, started}
  let pending = null;   // the newest fields waiting for the worker
  let shown = null;     // the run on display: {reply, fields, here}
  const waiting = new Map();  // id -> resolve, for requests that are not runs

  // ---- the fields ----
  function buildAngleRows() {
    const box = document.querySelector("#surface .angles");
    for (const f of angleFields) {
      const row = document.createElement("div");
      row.className = "row";
      row.innerHTML = `<label for="${f.name}" title="${f.entry}">${f.name}</label>` +
        `<input type="range" id="${f.name}-slider" min="-60" max="60" step="0.1" aria-label="${f.name} slider">` +
        `<input type="text" inputmode="decimal" id="${f.name}" name="${f.name}">` +
        `<span class="why" id="${f.name}-why"></span>`;
      box.appendChild(row);
      const slider = row.querySelector("input[type=range]");
      const field = row.querySelector("input[type=text]");
      slider.addEventListener("input", () => { field.value = slider.value; changed(); });
      field.addEventListener("input", () => { syncSlider(f.name); changed(); });
    }
  }

  function syncSlider(name) {
    const slider = $(name + "-slider");
    const v = Number($(name).value);
    if (slider && $(name).value.trim() !== "" && Number.isFinite(v)) slider.value = String(v);
  }

  function setField(name, value) {
    const el = $(name);
    if (el.type === "checkbox") el.checked = value === true || value === "1" || value === "true" || value === "" || value === "on";
    else el.value = String(value);
    syncSlider(name);
  }

  function fieldText(name) {
    const el = $(name);
    return el.type === "checkbox" ? (el.checked ? "1" : "0") : el.value.trim();
  }

  function currentFields() {
    return allFields.map(name => name + "=" + fieldText(name)).join("\n");
  }

  function mirrorState() {
    $("index-after").disabled = $("mirror").checked;
  }

  // The URL holds every field that differs from its default, so a link reproduces a view.
  function updateQuery() {
    const query = new URLSearchParams();
    for (const name of allFields) {
      const value = fieldText(name);
      const fallback = defaults[name];
      if (name === "mirror") {
        if ($("mirror").checked) query.set("mirror", "1");
      } else if (String(fallback) !== value && !(Number(value) === fallback && value !== "")) {
        query.set(name, value);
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
    const query = new URLSearchParams(location.search);
    for (const [name, value] of query) {
      if (allFields.includes(name)) setField(name, value);
    }
  }

  function markProblem(problem) {
    for (const name of allFields) {
      $(name).classList.remove("invalid");
      $(name).removeAttribute("aria-invalid");
      const why = $(name + "-why");
      if (why) why.textContent = "";
    }
    if (!problem) return;
    const name = allFields.includes(problem.field) ? problem.field : "rays";
    $(name).classList.add("invalid");
    $(name).setAttribute("aria-invalid", "true");
    const why = $(name + "-why");
    if (why) why.textContent = problem.message;
    $("status").textContent = problem.field + ": " + problem.message + " (the view shows the last good values)";
  }

  // ---- the module here, for beams of up to largeBeam rays across ----
  // A fresh instance for every run, as in the worker; the next one is made while idle.
  const here = {compiled: null, spare: null, last: null};

  function freshHere() {
    return createTolixModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(here.compiled, imports).then(instance => done(instance, here.compiled));
        return {};
      },
    });
  }

  async function runHere(fields) {
    const module = await (here.spare || freshHere());
    here.spare = null;
    const t0 = performance.now();
    const reply = module.ccall("tolix_web_run", "string", ["string", "number"], [fields, 0]);
    const ms = performance.now() - t0;
    if (!reply.startsWith('{"error"')) here.last = module;
    setTimeout(() => { if (!here.spare) here.spare = freshHere(); }, 0);
    return {reply, ms};
  }

  // ---- the worker ----
  function wasmBytes() {
    return Uint8Array.from(atob($("tolix-wasm").textContent.trim()), c => c.charCodeAt(0));
  }

  function startWorker() {
    const source = $("tolix-module-glue").textContent + "\n" + $("tolix-worker-source").textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
    worker.onmessage = received;
    worker.onerror = e => { $("status").textContent = "the module's worker failed: " + e.message; };
    const bytes = wasmBytes();
    worker.postMessage({kind: "init", wasm: bytes.buffer}, [bytes.buffer]);
  }

  function ask(message) {
    const id = nextId++;
    return new Promise(resolve => {
      waiting.set(id, resolve);
      worker.postMessage(Object.assign({id}, message));
    });
  }

  function raysOf(fields) {
    const m = /(^|\n)rays=(\d+)/.exec(fields);
    return m ? Number(m[2]) : 0;
  }

  function run(fields, started) {
    const id = nextId++;
    running = {id, fields, large: raysOf(fields) > largeBeam, started};
    if (!running.large) {
      runHere(fields).then(({reply, ms}) => finished(id, reply, ms, true));
      return;
    }
    const n = raysOf(fields);
    $("progress").value = 0;
    $("progress").hidden = false;
    $("status").textContent = `tracing ${n} × ${n} rays in the worker; the view below is the last one until then`;
    worker.postMessage({kind: "run", id, fields});
  }

  function finished(id, reply, ms, inPage) {
    if (!running || id !== running.id) return;
    const done = running;
    running = null;
    $("progress").hidden = true;
    show(JSON.parse(reply), done, ms, inPage);
    if (pending) {
      const next = pending;
      pending = null;
      run(next.fields, next.started);
    }
  }

  function changed() {
    mirrorState();
    updateQuery();
    request(currentFields(), performance.now());
  }

  function request(fields, started) {
    if (!running) {
      run(fields, started);
      return;
    }
    pending = {fields, started};
    if (running.large) {
      // A large beam takes long: stop it and start afresh with the newest fields. The
      // view of the last finished run stays until the new one is ready.
      worker.terminate();
      for (const resolve of waiting.values()) resolve(null);
      waiting.clear();
      running = null;
      startWorker();
      const next = pending;
      pending = null;
      run(next.fields, next.started);
    }
  }

  function received(event) {
    const m = event.data;
    if (m.kind === "progress") {
      if (running && m.id === running.id && running.large) $("progress").value = m.total > 0 ? m.done / m.total : 0;
      return;
    }
    if (m.kind === "reply") {
      const resolve = waiting.get(m.id);
      waiting.delete(m.id);
      if (resolve) resolve(m.reply);
      return;
    }
    if (m.kind === "result") finished(m.id, m.reply, m.ms, false);
  }

  // ---- the view ----
  function cell(tag, text) {
    const el = document.createElement(tag);
    el.textContent = text;
    return el;
  }

  function show(reply, done, workerMs, inPage) {
    if (reply.error) {
      markProblem(reply.error);
      $("status").dataset.refused = String(Number($("status").dataset.refused || 0) + 1);
      document.dispatchEvent(new CustomEvent("tolix-refused", {detail: reply.error}));
      return;
    }
    markProblem(null);
    shown = {reply, fields: done.fields, here: inPage};
    $("picture").innerHTML = reply.svg;
    const head = $("facet-table").tHead;
    head.replaceChildren();
    const headRow = head.insertRow();
    for (const title of reply.table.header) headRow.appendChild(cell("th", title));
    const body = $("facet-table").tBodies[0];
    body.replaceChildren();
    for (const row of reply.table.rows) {
      const tr = body.insertRow();
      for (const value of row) tr.appendChild(cell("td", value));
    }
    $("counters").replaceChildren(...reply.table.counters.map(([label, count]) => {
      const li = cell("li", label + ": ");
      const b = cell("b", count);
      b.dataset.counter = label;
      li.appendChild(b);
      return li;
    }));
    $("notes").replaceChildren(...reply.notes.map(note => cell("li", "note: " + note)));
    $("entries").value = reply.entries.join("\n");
    $("description").textContent = reply.description;
    if ($("mirror").checked) $("index-after").value = String(reply.index_after);
    const ms = performance.now() - done.started;
    $("status").textContent = `${reply.rays} rays traced; updated in ${ms.toFixed(1)} ms ` +
      `(module and picture ${workerMs.toFixed(1)} ms${inPage ? "" : ", in the worker"})`;
    $("status").dataset.updateMs = ms.toFixed(3);
    $("status").dataset.workerMs = workerMs.toFixed(3);
    $("status").dataset.runs = String(Number($("status").dataset.runs || 0) + 1);
    $("ray-info").textContent = "Point at a ray in the facet map to see its start, facet, hit, normal, path length and direction.";
    attachPointer();
    // The time until the frame after the one that shows the new view has begun, so that
    // the new view has been laid out and painted: what a designer waits.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const frameMs = performance.now() - done.started;
      $("status").dataset.frameMs = frameMs.toFixed(3);
      document.dispatchEvent(new CustomEvent("tolix-view", {detail: {updateMs: ms, workerMs, frameMs}}));
    }));
  }

  function fieldValue(fields, name) {
    const m = new RegExp("(^|\\n)" + name + "=([^\\n]*)").exec(fields);
    return m ? m[2] : "";
  }

  function vec(v) {
    return v ? "(" + v.map(x => x === null ? "NaN" : String(x)).join(", ") + ")" : "—";
  }

  function attachPointer() {
    const svg = $("picture").querySelector("svg");
    const map = svg && svg.querySelector("#facet-map");
    if (!map) return;
    const [left, top, size] = map.dataset.plot.split(" ").map(Number);
    const [xMin, yMin, span] = map.dataset.world.split(" ").map(Number);
    const n = shown.reply.rays_across;
    const width = Number(fieldValue(shown.fields, "beam-width"));
    let marker = null;
    let lastCell = "";
    svg.addEventListener("mousemove", async event => {
      const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(svg.getScreenCTM().inverse());
      if (point.x < left || point.x > left + size || point.y < top || point.y > top + size) return;
      const x = xMin + (point.x - left) / size * span;
      const y = yMin + (top + size - point.y) / size * span;
      const column = n < 2 ? 0 : Math.round((x / width + 0.5) * (n - 1));
      const row = n < 2 ? 0 : Math.round((y / width + 0.5) * (n - 1));
      if (row < 0 || column < 0 || row >= n || column >= n || lastCell === row + "," + column) return;
      lastCell = row + "," + column;
      const answer = shown.here ? (here.last ? here.last.ccall("tolix_web_ray", "string", ["number", "number"], [row, column]) : null)
                                : await ask({kind: "ray", row, column});
      if (!answer || shown === null) return;
      const ray = JSON.parse(answer);
      if (!ray) return;
      if (!marker) {
        marker = document.createElementNS("http://www.w3.org/2000/svg", "circle");
        marker.setAttribute("r", "5");
        marker.setAttribute("fill", "none");
        marker.setAttribute("stroke", "#000");
        marker.setAttribute("stroke-width", "2");
        marker.setAttribute("pointer-events", "none");
        svg.appendChild(marker);
      }
      marker.setAttribute("cx", String(left + (ray.start[0] - xMin) / span * size));
      marker.setAttribute("cy", String(top + size - (ray.start[1] - yMin) / span * size));
      const lines = [`ray at row ${ray.row}, column ${ray.column}: start ${vec(ray.start)}`,
        `${ray.facet ? "facet " + ray.facet + (ray.retried ? " (by the module's retry)" : "") + ", " : ""}${ray.fate}`];
      if (ray.hit) {
        lines.push(`hit ${vec(ray.hit)}  normal ${vec(ray.normal)}`);
        lines.push(`path length ${ray.path_length}  direction ${vec(ray.direction)}`);
      } else if (ray.facet && !shown.reply.answers_kept) {
        lines.push("(hit, normal, path length and direction are kept for beams of up to 1001 rays across)");
      }
      if (ray.screen) lines.push(`on the screen at ${vec(ray.screen)}`);
      $("ray-info").textContent = lines.join("\n");
    });
  }

  // ---- exports ----
  function download(name, type, text) {
    window.tolixLastDownload = {name, text};  // what was offered last, for the page's tests
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], {type}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  async function exportCsv() {
    if (!shown) return;
    $("status").textContent = "writing the CSV of every ray…";
    const answer = await ask({kind: "csv", fields: shown.fields});
    if (!answer) return;
    const reply = JSON.parse(answer);
    if (reply.csv !== undefined) {
      download("tolix-preview-rays.csv", "text/csv", reply.csv);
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

  async function applyDefaults() {
    const answer = await ask({kind: "defaults"});
    if (!answer) return;
    // The module's Defaults answer is the twelve angles; the beam and the indices stay.
    const reply = JSON.parse(answer);
    for (const f of angleFields) setField(f.name, reply.fields[f.name]);
    changed();
  }

  // ---- start ----
  async function start() {
    buildAngleRows();
    startWorker();
    here.compiled = await WebAssembly.compile(wasmBytes());
    const answer = await ask({kind: "defaults"});
    defaults = JSON.parse(answer).fields;
    for (const name of allFields) setField(name, defaults[name]);
    readQuery();
    for (const name of numberFields) $(name).addEventListener("input", changed);
    $("beam").addEventListener("change", changed);
    $("mirror").addEventListener("change", changed);
    $("defaults").addEventListener("click", applyDefaults);
    $("export-svg").addEventListener("click", () => { if (shown) download("tolix-preview.svg", "image/svg+xml", shown.reply.svg); });
    $("export-csv").addEventListener("click", exportCsv);
    $("copy-entries").addEventListener("click", copyEntries);
    mirrorState();
    updateQuery();
    request(currentFields(), performance.now());
  }

  start();
})();
