// The view page of ovra-model: draws the model data of <script id="ovra-model"> with three.js and
// replays its recording. Everything is in world coordinates (y up, metres).
//
// The page's state is kept on <html> for people debugging it and for tests reading the DOM:
// data-state ("loading", "ready"), data-frames, data-frame (the frame shown), data-replay ("none",
// "playing", "paused", "done": the last frame was reached), data-errors (set by the head script).
(function () {
  'use strict';

  var root = document.documentElement;
  (window.ovraPendingErrors || []).forEach(function (text) { window.ovraReportError(text); });

  var data = JSON.parse(document.getElementById('ovra-model').textContent);
  var options = readHashOptions();

  var KINDS = [
    { id: 'nodes', label: 'scene nodes', note: 'axis triads: x red, y green, z blue' },
    { id: 'entities', label: 'entities', note: 'a box per node, named after the mesh; faint when hidden' },
    { id: 'lights', label: 'lights', note: 'in their colour: point = ball, spot = cone, directional = arrow' },
    { id: 'cameras', label: 'cameras', note: 'frustum outlines, looking along -z' },
    { id: 'geoms', label: 'physics shapes', note: 'wireframes of the collision shapes; planes as grids' },
    { id: 'joints', label: 'joints', note: 'anchor markers with their axes (yellow)' },
    { id: 'links', label: 'links', note: 'lines from source (ball) to target (cube)' },
    { id: 'grid', label: 'ground grid', note: '1 m squares at y = 0' }
  ];
  var JOINT_AXIS_COLOUR = 0xffd400;

  // ---- tracks: x y z qw qx qy qz per frame; a track of one pose never moves ----

  var frameCount = Math.max(1, data.times.length);

  function poseAt(track, frame) {
    var samples = data.tracks[track];
    var count = samples.length / 7;
    var at = 7 * Math.min(frame, count - 1);
    return {
      position: new THREE.Vector3(num(samples[at]), num(samples[at + 1]), num(samples[at + 2])),
      quaternion: new THREE.Quaternion(num(samples[at + 4]), num(samples[at + 5]), num(samples[at + 6]),
                                       samples[at + 3] === null ? 1 : samples[at + 3])
    };
  }

  function num(value) { return value === null || value === undefined ? 0 : value; }
  function vec(a) { return new THREE.Vector3(num(a[0]), num(a[1]), num(a[2])); }
  function quat(a) { return new THREE.Quaternion(num(a[1]), num(a[2]), num(a[3]), a[0] === null ? 1 : a[0]); }

  // ---- the extent of the scene, over every frame, to size marks, grid and camera ----

  var bounds = new THREE.Box3();
  data.tracks.forEach(function (samples) {
    for (var i = 0; i + 2 < samples.length; i += 7) {
      bounds.expandByPoint(new THREE.Vector3(num(samples[i]), num(samples[i + 1]), num(samples[i + 2])));
    }
  });
  if (bounds.isEmpty()) bounds.set(new THREE.Vector3(-1, 0, -1), new THREE.Vector3(1, 1, 1));
  bounds.expandByPoint(new THREE.Vector3(bounds.min.x, 0, bounds.min.z));
  var centre = bounds.getCenter(new THREE.Vector3());
  var extent = Math.max(2, bounds.getSize(new THREE.Vector3()).length());
  var mark = Math.min(1, Math.max(0.15, extent * 0.025));  // the size of triads and markers

  // ---- renderer, camera, controls ----

  var container = document.getElementById('view');
  var renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setSize(window.innerWidth, window.innerHeight);
  renderer.setClearColor(0x263238);
  renderer.autoClear = false;
  container.appendChild(renderer.domElement);

  var scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x445566, 0.9));
  var studio = new THREE.DirectionalLight(0xffffff, 0.6);
  studio.position.set(0.5, 1, 0.8);
  scene.add(studio);

  var camera = new THREE.PerspectiveCamera(45, window.innerWidth / window.innerHeight, extent / 1000, extent * 50);
  var controls = new THREE.OrbitControls(camera, renderer.domElement);

  var groups = {};
  KINDS.forEach(function (kind) {
    groups[kind.id] = new THREE.Group();
    groups[kind.id].name = kind.id;
    scene.add(groups[kind.id]);
  });
  function total(items, field) { return items.reduce(function (sum, item) { return sum + item[field].length; }, 0); }
  var counts = { nodes: data.nodes.length, entities: total(data.nodes, 'entities'), lights: total(data.nodes, 'lights'),
                 cameras: data.cameras.length, geoms: total(data.actors, 'geoms'), joints: data.joints.length,
                 links: data.links.length };

  var movers = [];      // { object, track }: placed at the track's pose every frame
  var jointAxes = [];   // { arrow, dir, actorTrack }
  var linkLines = [];   // { line, source, target, sourceMark, targetMark, label }
  var pickables = [];   // meshes and lines that name themselves on hover (userData.label)
  var byInstance = data.instances.map(function () { return []; });
  var shownFrame = -1;  // the frame the marks are placed at

  function colourOf(instance) { return new THREE.Color(data.instances[instance].colour); }

  function addMark(kind, object, instance, track) {
    groups[kind].add(object);
    if (instance !== undefined && instance >= 0) byInstance[instance].push(object);
    if (track !== undefined) movers.push({ object: object, track: track });
    return object;
  }

  function pickable(object, label) {
    object.userData.label = label;
    pickables.push(object);
    return object;
  }

  function lines(points, colour, opacity) {
    var geometry = new THREE.BufferGeometry();
    var flat = [];
    points.forEach(function (p) { flat.push(p.x, p.y, p.z); });
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(flat, 3));
    var material = new THREE.LineBasicMaterial({ color: colour, transparent: opacity < 1, opacity: opacity });
    return new THREE.LineSegments(geometry, material);
  }

  // A polyline as segment pairs.
  function pushPolyline(segments, points) {
    for (var i = 0; i + 1 < points.length; i += 1) segments.push(points[i], points[i + 1]);
  }

  function circle(centreAt, u, v, radius, steps) {
    var points = [];
    for (var i = 0; i <= steps; i += 1) {
      var a = 2 * Math.PI * i / steps;
      points.push(centreAt.clone().addScaledVector(u, radius * Math.cos(a)).addScaledVector(v, radius * Math.sin(a)));
    }
    return points;
  }

  function invisiblePicker(radius) {
    return new THREE.Mesh(new THREE.SphereBufferGeometry(radius, 8, 6), new THREE.MeshBasicMaterial({ visible: false }));
  }

  function textSprite(text, colour) {
    var canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 64;
    var context = canvas.getContext('2d');
    context.fillStyle = colour;
    context.font = 'bold 44px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText(text, 32, 34);
    var sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: new THREE.CanvasTexture(canvas), depthTest: false }));
    sprite.scale.set(0.6, 0.6, 0.6);
    return sprite;
  }

  function degrees(radians) { return (radians * 180 / Math.PI).toFixed(1) + '\u00b0'; }
  function fixed(value, digits) { return value === null ? 'NaN' : Number(value).toFixed(digits); }
  function list3(a) { return '(' + a.map(function (x) { return fixed(x, 3); }).join(', ') + ')'; }

  // ---- scene nodes, with their entities and lights ----

  data.nodes.forEach(function (node) {
    var colour = colourOf(node.instance);
    var triad = new THREE.Group();
    triad.add(new THREE.AxesHelper(mark));
    triad.add(pickable(invisiblePicker(mark * 0.35),
                       'scene node ' + node.name + (node.linked ? '\nfollows a link' : '')));
    addMark('nodes', triad, node.instance, node.track);

    if (node.entities.length > 0) {
      var size = Math.min(1, Math.max(0.25, extent * 0.05));
      var scale = vec(node.scale);
      var box = new THREE.Group();
      var geometry = new THREE.BoxBufferGeometry(size * Math.abs(scale.x || 1), size * Math.abs(scale.y || 1),
                                                 size * Math.abs(scale.z || 1));
      var shown = node.entities.some(function (entity) { return entity.visible; });
      var solid = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({ color: colour, transparent: true,
                                                                          opacity: shown ? 0.35 : 0.08 }));
      var names = node.entities.map(function (entity) {
        return 'entity ' + entity.mesh + (entity.material ? ', material ' + entity.material : '') +
               (entity.visible ? '' : ' (hidden)');
      });
      box.add(pickable(solid, names.join('\n') + '\non ' + node.name));
      box.add(new THREE.LineSegments(new THREE.EdgesGeometry(geometry),
                                     new THREE.LineBasicMaterial({ color: colour, transparent: !shown,
                                                                   opacity: shown ? 1 : 0.3 })));
      addMark('entities', box, node.instance, node.track);
    }

    node.lights.forEach(function (light) { addLight(light, node); });
  });

  function addLight(light, node) {
    var colour = new THREE.Color(light.colour[0], light.colour[1], light.colour[2]);
    var holder = new THREE.Group();
    var dir = vec(light.dir);
    if (dir.lengthSq() === 0) dir.set(0, 0, -1);
    dir.normalize();
    var label = light.kind + ' light ' + light.name + ' on ' + node.name + '\ncolour ' + list3(light.colour) +
                ', range ' + fixed(light.range, 1);
    var ball = new THREE.Mesh(new THREE.SphereBufferGeometry(mark * 0.3, 12, 8), new THREE.MeshBasicMaterial({ color: colour }));
    holder.add(pickable(ball, label));
    if (light.kind === 'spot') {
      var length = Math.min(light.range > 0 ? light.range : 3, Math.max(1, extent * 0.12));
      var radius = length * Math.tan(Math.min(light.outer, 3.1) / 2);
      var u = new THREE.Vector3(0, 1, 0);
      if (Math.abs(u.dot(dir)) > 0.9) u.set(1, 0, 0);
      var v = new THREE.Vector3().crossVectors(dir, u).normalize();
      u.crossVectors(v, dir).normalize();
      var rim = circle(dir.clone().multiplyScalar(length), u, v, radius, 24);
      var segments = [];
      pushPolyline(segments, rim);
      [0, 6, 12, 18].forEach(function (i) { segments.push(new THREE.Vector3(), rim[i]); });
      holder.add(lines(segments, colour, 1));
      holder.userData.label = label + ', cone ' + degrees(light.inner) + ' to ' + degrees(light.outer);
      ball.userData.label = holder.userData.label;
    } else if (light.kind === 'directional') {
      holder.add(new THREE.ArrowHelper(dir, new THREE.Vector3(), mark * 4, colour, mark, mark * 0.6));
    } else {
      holder.add(new THREE.LineSegments(new THREE.WireframeGeometry(new THREE.OctahedronBufferGeometry(mark * 0.8)),
                                        new THREE.LineBasicMaterial({ color: colour })));
    }
    addMark('lights', holder, node.instance, node.track);
  }

  // ---- cameras ----

  data.cameras.forEach(function (cam) {
    var colour = colourOf(cam.instance);
    var length = Math.max(mark * 3, Math.min(cam.far > 0 ? cam.far : 3, extent * 0.07));
    var aspect = cam.aspect > 0 ? cam.aspect : 4 / 3;
    var h = cam.ortho ? mark * 2 : length * Math.tan(Math.min(Math.max(num(cam.fov), 0.05), 3) / 2);
    var w = h * aspect;
    var corners = [new THREE.Vector3(-w, -h, -length), new THREE.Vector3(w, -h, -length),
                   new THREE.Vector3(w, h, -length), new THREE.Vector3(-w, h, -length)];
    var segments = [];
    pushPolyline(segments, corners.concat([corners[0]]));
    var apex = new THREE.Vector3();
    corners.forEach(function (c) { segments.push(cam.ortho ? new THREE.Vector3(c.x, c.y, 0) : apex, c); });
    // A small triangle over the far edge shows which way is up.
    segments.push(new THREE.Vector3(-w * 0.4, h * 1.05, -length), new THREE.Vector3(0, h * 1.4, -length),
                  new THREE.Vector3(0, h * 1.4, -length), new THREE.Vector3(w * 0.4, h * 1.05, -length));
    var frustum = new THREE.Group();
    frustum.add(lines(segments, colour, 1));
    frustum.add(pickable(invisiblePicker(mark * 0.5),
                         'camera ' + cam.name + '\n' + (cam.ortho ? 'orthographic' : 'perspective, fov ' + degrees(cam.fov)) +
                         ', near ' + fixed(cam.near, 2) + ', far ' + fixed(cam.far, 1)));
    addMark('cameras', frustum, cam.instance, cam.track);
  });

  // ---- actors and their collision shapes ----

  function shapeSegments(geom) {
    var segments = [];
    var x = new THREE.Vector3(1, 0, 0);
    var y = new THREE.Vector3(0, 1, 0);
    var z = new THREE.Vector3(0, 0, 1);
    var r = geom.radius;
    var half = geom.length / 2;
    var a;
    if (geom.kind === 'sphere') {
      pushPolyline(segments, circle(new THREE.Vector3(), x, z, r, 32));
      for (a = 0; a < 4; a += 1) {
        var d = new THREE.Vector3(Math.cos(a * Math.PI / 4), 0, Math.sin(a * Math.PI / 4));
        pushPolyline(segments, circle(new THREE.Vector3(), d, y, r, 32));
      }
    } else if (geom.kind === 'cylinder' || geom.kind === 'capsule') {
      // Along local z.
      pushPolyline(segments, circle(new THREE.Vector3(0, 0, -half), x, y, r, 32));
      pushPolyline(segments, circle(new THREE.Vector3(0, 0, half), x, y, r, 32));
      for (a = 0; a < 8; a += 1) {
        var side = new THREE.Vector3(Math.cos(a * Math.PI / 4), Math.sin(a * Math.PI / 4), 0);
        var points = [];
        if (geom.kind === 'capsule') {
          for (var s = 0; s <= 8; s += 1) {
            var t = -Math.PI / 2 + s * Math.PI / 16;
            points.push(side.clone().multiplyScalar(r * Math.cos(t)).add(new THREE.Vector3(0, 0, -half + r * Math.sin(t))));
          }
          for (s = 0; s <= 8; s += 1) {
            var t2 = s * Math.PI / 16;
            points.push(side.clone().multiplyScalar(r * Math.cos(t2)).add(new THREE.Vector3(0, 0, half + r * Math.sin(t2))));
          }
        } else {
          points.push(side.clone().multiplyScalar(r).add(new THREE.Vector3(0, 0, -half)),
                      side.clone().multiplyScalar(r).add(new THREE.Vector3(0, 0, half)));
        }
        pushPolyline(segments, points);
      }
    }
    return segments;
  }

  function shapeLines(geom, colour) {
    if (geom.kind === 'box') {
      var size = vec(geom.size);
      return new THREE.LineSegments(new THREE.EdgesGeometry(new THREE.BoxBufferGeometry(size.x, size.y, size.z)),
                                    new THREE.LineBasicMaterial({ color: colour }));
    }
    if (geom.kind === 'trimesh') {
      var mesh = new THREE.BufferGeometry();
      mesh.setAttribute('position', new THREE.Float32BufferAttribute(geom.vertices.map(num), 3));
      mesh.setIndex(geom.indices);
      return new THREE.LineSegments(new THREE.WireframeGeometry(mesh), new THREE.LineBasicMaterial({ color: colour }));
    }
    return lines(shapeSegments(geom), colour, 1);
  }

  function describeShape(geom) {
    switch (geom.kind) {
      case 'box': return 'box ' + geom.size.map(function (s) { return fixed(s, 3); }).join(' x ');
      case 'sphere': return 'sphere radius ' + fixed(geom.radius, 3);
      case 'capsule':
      case 'cylinder': return geom.kind + ' radius ' + fixed(geom.radius, 3) + ' length ' + fixed(geom.length, 3);
      case 'trimesh': return 'trimesh ' + geom.vertices.length / 3 + ' vertices, ' + geom.indices.length / 3 + ' triangles';
      default: return geom.kind;
    }
  }

  // A plane is a grid in the world, around the point of the plane nearest the scene's centre.
  function addPlane(geom, actor) {
    var normal = vec(geom.normal);
    if (normal.lengthSq() === 0) normal.set(0, 1, 0);
    normal.normalize();
    var size = Math.ceil(extent * 1.5);
    var grid = new THREE.GridHelper(size, Math.max(2, Math.min(60, Math.round(size / 2))),
                                    colourOf(actor.instance), colourOf(actor.instance));
    grid.material.transparent = true;
    grid.material.opacity = 0.45;
    grid.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0), normal);
    var offset = num(geom.distance) - normal.dot(centre);
    grid.position.copy(centre).addScaledVector(normal, offset);
    // Named when the pointer is on one of its lines, so that the ground does not name itself everywhere.
    pickable(grid, 'plane of ' + actor.name + '\nnormal ' + list3(geom.normal) + ', distance ' + fixed(geom.distance, 3));
    grid.userData.unbounded = true;
    addMark('geoms', grid, actor.instance);
  }

  data.actors.forEach(function (actor) {
    var colour = colourOf(actor.instance);
    var body = new THREE.Group();
    var moving = false;
    actor.geoms.forEach(function (geom) {
      if (geom.kind === 'plane') { addPlane(geom, actor); return; }
      var shape = shapeLines(geom, colour);
      shape.position.copy(vec(geom.pos));
      shape.quaternion.copy(quat(geom.quat));
      body.add(pickable(shape, 'actor ' + actor.name + ' (' + actor.type +
                        (actor.mass !== undefined ? ', ' + fixed(actor.mass, 3) + ' kg' : '') + ')\n' +
                        describeShape(geom)));
      moving = true;
    });
    if (moving) addMark('geoms', body, actor.instance, actor.track);
  });

  // ---- joints ----

  data.joints.forEach(function (joint) {
    var colour = colourOf(joint.instance);
    var marker = new THREE.Group();
    marker.add(new THREE.LineSegments(new THREE.WireframeGeometry(new THREE.OctahedronBufferGeometry(mark * 0.5)),
                                      new THREE.LineBasicMaterial({ color: colour })));
    var between = joint.shape.actors.map(function (a) { return a >= 0 ? data.actors[a].name : 'the environment'; });
    marker.add(pickable(invisiblePicker(mark * 0.5), joint.shape.kind + ' joint ' + joint.name + '\nbetween ' +
                        between.join(' and ')));
    addMark('joints', marker, joint.instance, joint.track);
    joint.shape.axes.forEach(function (axis) {
      var dir = vec(axis.dir);
      if (dir.lengthSq() === 0) return;
      dir.normalize();
      var arrow = new THREE.ArrowHelper(dir, new THREE.Vector3(), mark * 3, JOINT_AXIS_COLOUR, mark * 0.7, mark * 0.4);
      addMark('joints', arrow, joint.instance);
      jointAxes.push({ arrow: arrow, dir: dir, jointTrack: joint.track,
                       actorTrack: axis.actor >= 0 ? data.actors[axis.actor].track : -1 });
    });
  });

  // ---- links ----

  data.links.forEach(function (link) {
    var colour = new THREE.Color(0xffffff).lerp(colourOf(link.instance), 0.35);
    var line = lines([new THREE.Vector3(), new THREE.Vector3()], colour, 1);
    var group = new THREE.Group();
    var sourceMark = new THREE.Mesh(new THREE.SphereBufferGeometry(mark * 0.18, 10, 8), new THREE.MeshBasicMaterial({ color: colour }));
    var targetMark = new THREE.Mesh(new THREE.BoxBufferGeometry(mark * 0.3, mark * 0.3, mark * 0.3),
                                    new THREE.MeshBasicMaterial({ color: colour, wireframe: true }));
    var label = 'link ' + link.type + '\n' + link.source + ' \u2192 ' + link.target;
    group.add(pickable(line, label), pickable(sourceMark, label), pickable(targetMark, label));
    addMark('links', group, link.instance);
    linkLines.push({ line: line, source: link.sourceTrack, target: link.targetTrack,
                     sourceMark: sourceMark, targetMark: targetMark, link: link });
  });

  // ---- what the camera looks at first: every mark at the first frame and every place a track reaches ----

  applyFrame(0);
  KINDS.forEach(function (kind) {
    groups[kind.id].children.forEach(function (object) {
      if (!object.userData.unbounded) bounds.expandByObject(object);
    });
  });
  centre = bounds.getCenter(new THREE.Vector3());
  extent = Math.max(2, bounds.getSize(new THREE.Vector3()).length());
  controls.target.copy(centre);
  camera.position.copy(centre).add(new THREE.Vector3(0.55, 0.45, 1).normalize().multiplyScalar(extent * 1.05));
  camera.near = extent / 1000;
  camera.far = extent * 50;
  camera.updateProjectionMatrix();
  controls.update();

  // ---- ground grid and orientation gizmo ----

  var gridSize = Math.max(10, Math.ceil(extent * 2 / 10) * 10);
  var grid = new THREE.GridHelper(gridSize, gridSize, 0x78909c, 0x455a64);
  grid.position.set(Math.round(centre.x), 0, Math.round(centre.z));
  addMark('grid', grid);

  var gizmoScene = new THREE.Scene();
  gizmoScene.add(new THREE.AxesHelper(1));
  [['x', '#ff5252', 1.25, 0, 0], ['y', '#69f0ae', 0, 1.25, 0], ['z', '#448aff', 0, 0, 1.25]].forEach(function (axis) {
    var sprite = textSprite(axis[0], axis[1]);
    sprite.position.set(axis[2], axis[3], axis[4]);
    gizmoScene.add(sprite);
  });
  var gizmoCamera = new THREE.OrthographicCamera(-1.6, 1.6, 1.6, -1.6, 0.1, 20);
  var GIZMO_PIXELS = 110;

  // ---- frames ----

  function applyFrame(frame) {
    movers.forEach(function (mover) {
      var pose = poseAt(mover.track, frame);
      mover.object.position.copy(pose.position);
      mover.object.quaternion.copy(pose.quaternion);
    });
    jointAxes.forEach(function (axis) {
      var dir = axis.dir.clone();
      if (axis.actorTrack >= 0) {
        var now = poseAt(axis.actorTrack, frame).quaternion;
        var start = poseAt(axis.actorTrack, 0).quaternion;
        dir.applyQuaternion(now.multiply(start.conjugate()));
      }
      axis.arrow.position.copy(poseAt(axis.jointTrack, frame).position);
      axis.arrow.setDirection(dir.normalize());
    });
    linkLines.forEach(function (entry) {
      var from = poseAt(entry.source, frame).position;
      var to = poseAt(entry.target, frame).position;
      var position = entry.line.geometry.attributes.position;
      position.setXYZ(0, from.x, from.y, from.z);
      position.setXYZ(1, to.x, to.y, to.z);
      position.needsUpdate = true;
      entry.line.geometry.computeBoundingSphere();
      entry.sourceMark.position.copy(from);
      entry.targetMark.position.copy(to);
      entry.line.userData.label = 'link ' + entry.link.type + '\n' + entry.link.source + ' \u2192 ' + entry.link.target +
                                  '\ndistance ' + from.distanceTo(to).toFixed(3) + ' m';
      entry.sourceMark.userData.label = entry.line.userData.label;
      entry.targetMark.userData.label = entry.line.userData.label;
    });
    shownFrame = frame;
    root.setAttribute('data-frame', String(frame));
  }

  // ---- legend ----

  function legendRow(parent, text, count, swatch, title, onToggle) {
    var row = document.createElement('div');
    row.className = 'row';
    var label = document.createElement('label');
    label.title = title || '';
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = true;
    box.addEventListener('change', function () { onToggle(box.checked); render(); });
    label.appendChild(box);
    if (swatch) {
      var chip = document.createElement('span');
      chip.className = 'swatch';
      chip.style.background = swatch;
      label.appendChild(chip);
    }
    label.appendChild(document.createTextNode(text));
    row.appendChild(label);
    if (count !== null) {
      var number = document.createElement('span');
      number.className = 'count';
      number.textContent = String(count);
      row.appendChild(number);
    }
    parent.appendChild(row);
    return box;
  }

  var legend = document.getElementById('legend');
  KINDS.forEach(function (kind) {
    var box = legendRow(legend, kind.label, kind.id === 'grid' ? null : counts[kind.id], null, kind.note,
                        function (on) { groups[kind.id].visible = on; });
    box.id = 'show-' + kind.id;
  });
  var instanceList = document.getElementById('instances');
  data.instances.forEach(function (instance, index) {
    legendRow(instanceList, instance.name, null, instance.colour, '', function (on) {
      byInstance[index].forEach(function (object) { object.visible = on; });
    });
  });
  document.title = data.title + ' \u2014 ovra-model view';
  document.getElementById('title').textContent = data.title;
  document.getElementById('source').textContent = data.source;

  // ---- hover names ----

  var raycaster = new THREE.Raycaster();
  raycaster.params.Line.threshold = mark * 0.15;
  var pointer = new THREE.Vector2();
  var tooltip = document.getElementById('tooltip');

  function shown(object) {
    for (var o = object; o; o = o.parent) if (!o.visible) return false;
    return true;
  }

  // The names of the marks under a point of the window, nearest first, at most four.
  function namesAt(x, y) {
    pointer.set(x / window.innerWidth * 2 - 1, -y / window.innerHeight * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    var names = [];
    raycaster.intersectObjects(pickables, false).forEach(function (hit) {
      var label = hit.object.userData.label;
      if (shown(hit.object) && names.indexOf(label) < 0 && names.length < 4) names.push(label);
    });
    return names;
  }

  renderer.domElement.addEventListener('pointermove', function (event) {
    var names = namesAt(event.clientX, event.clientY);
    if (names.length === 0) { tooltip.hidden = true; return; }
    tooltip.textContent = names.join('\n\n');
    tooltip.style.left = (event.clientX + 14) + 'px';
    tooltip.style.top = (event.clientY + 14) + 'px';
    tooltip.hidden = false;
  });

  // #probe: points at the first scene node as a mouse would and keeps what the tooltip then
  // says in <html data-probe>, for tests of the names on hover.
  function probe() {
    var target = movers.filter(function (mover) { return mover.object.parent === groups.nodes; })[0];
    if (!target) return;
    var at = target.object.getWorldPosition(new THREE.Vector3()).project(camera);
    var x = (at.x + 1) / 2 * window.innerWidth;
    var y = (1 - at.y) / 2 * window.innerHeight;
    renderer.domElement.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, bubbles: true }));
    root.setAttribute('data-probe', tooltip.hidden ? '' : tooltip.textContent.replace(/\n+/g, ' | '));
  }
  renderer.domElement.addEventListener('pointerleave', function () { tooltip.hidden = true; });

  // ---- replay ----

  var times = data.times.length > 0 ? data.times : [0];
  var endTime = times[times.length - 1];
  var replay = { playing: false, time: 0, speed: 1, last: 0 };
  var playButton = document.getElementById('play');
  var slider = document.getElementById('frame');
  var clock = document.getElementById('clock');
  var speedSelect = document.getElementById('speed');

  function frameAtTime(time) {
    var low = 0;
    var high = times.length - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (times[middle] <= time) low = middle; else high = middle - 1;
    }
    return low;
  }

  function setReplayState(state) {
    root.setAttribute('data-replay', state);
    playButton.textContent = state === 'playing' ? 'pause' : 'play';
  }

  function showFrame(frame) {
    if (frame !== shownFrame) applyFrame(frame);
    slider.value = String(frame);
    clock.textContent = 't = ' + times[frame].toFixed(3) + ' s / ' + endTime.toFixed(3) + ' s';
    if (frame === times.length - 1 && frameCount > 1) {
      replay.playing = false;
      setReplayState('done');
    }
  }

  function play() {
    if (shownFrame >= times.length - 1) replay.time = 0;
    replay.playing = true;
    replay.last = performance.now();
    setReplayState('playing');
    requestRender();
  }

  function pause() {
    replay.playing = false;
    setReplayState('paused');
  }

  if (frameCount > 1) {
    document.getElementById('replay').hidden = false;
    slider.max = String(times.length - 1);
    playButton.addEventListener('click', function () { if (replay.playing) pause(); else play(); });
    slider.addEventListener('input', function () {
      pause();
      var frame = Number(slider.value);
      replay.time = times[frame];
      showFrame(frame);
      render();
    });
    speedSelect.addEventListener('change', function () { replay.speed = Number(speedSelect.value); });
    if (options.speed > 0) {
      replay.speed = options.speed;
      var option = document.createElement('option');
      option.value = String(options.speed);
      option.textContent = options.speed + '\u00d7';
      speedSelect.appendChild(option);
      speedSelect.value = String(options.speed);
    }
  }

  // ---- drawing ----

  var renderPending = false;

  function render() {
    var width = window.innerWidth;
    var height = window.innerHeight;
    renderer.setViewport(0, 0, width, height);
    renderer.setScissorTest(false);
    renderer.clear();
    renderer.render(scene, camera);
    var offset = camera.position.clone().sub(controls.target).normalize().multiplyScalar(5);
    gizmoCamera.position.copy(offset);
    gizmoCamera.quaternion.copy(camera.quaternion);
    renderer.setScissorTest(true);
    renderer.setScissor(8, 8, GIZMO_PIXELS, GIZMO_PIXELS);
    renderer.setViewport(8, 8, GIZMO_PIXELS, GIZMO_PIXELS);
    renderer.clearDepth();
    renderer.render(gizmoScene, gizmoCamera);
    renderer.setScissorTest(false);
  }

  function tick(now) {
    if (!renderPending) return;
    renderPending = false;
    if (replay.playing) {
      replay.time += Math.max(0, now - replay.last) / 1000 * replay.speed;
      replay.last = now;
      showFrame(frameAtTime(Math.min(replay.time, endTime)));
      if (replay.time >= endTime) showFrame(times.length - 1);
    }
    render();
    if (replay.playing) requestRender();
  }

  // Drawn on the next animation frame; a timer stands in where animation frames are held back
  // (a page in the background, a headless browser running on virtual time).
  function requestRender() {
    if (renderPending) return;
    renderPending = true;
    requestAnimationFrame(tick);
    setTimeout(function () { tick(performance.now()); }, 100);
  }

  controls.addEventListener('change', requestRender);
  window.addEventListener('resize', function () {
    camera.aspect = window.innerWidth / window.innerHeight;
    camera.updateProjectionMatrix();
    renderer.setSize(window.innerWidth, window.innerHeight);
    requestRender();
  });

  function readHashOptions() {
    // #speed=S plays at that speed; #time=T shows the frame at T seconds, paused; #probe: see probe().
    var result = { speed: 0, time: -1, probe: false };
    window.location.hash.replace(/^#/, '').split('&').forEach(function (part) {
      var pair = part.split('=');
      var value = Number(pair[1]);
      if (pair[0] === 'speed' && value > 0) result.speed = value;
      if (pair[0] === 'time' && value >= 0) result.time = value;
      if (pair[0] === 'probe') result.probe = true;
    });
    return result;
  }

  root.setAttribute('data-frames', String(frameCount));
  if (frameCount > 1 && options.time >= 0) {
    replay.time = Math.min(options.time, endTime);
    showFrame(frameAtTime(replay.time));
    if (root.getAttribute('data-replay') !== 'done') setReplayState('paused');
  } else {
    showFrame(0);
  }
  render();
  if (options.probe) probe();
  root.setAttribute('data-state', 'ready');
  if (frameCount > 1 && options.time < 0) play();
})();
