# The peer engine's side of the comparison (bench/peer/run): the scene of
# peer_scene.hpp, 300 boxes of 1 m falling on a 60 m plane, stepped 1,000 times
# at 50 Hz on its Bullet backend. Run headless with
#   godot3-server --no-window --fixed-fps 50 -s falling_boxes.gd sleeping=on|off
# so that every frame is one physics step; prints
#   "godot sleeping=<off|on> ms_per_step=<ms>"
# the mean real time of a frame over the 1,000 steps.
extends SceneTree

const BOXES = 300
const STEPS = 1000
const BOX_SIZE = 1.0
const PLANE_SIZE = 60.0

var sleeping = false
var steps = 0
var started = 0


func _init():
	for argument in OS.get_cmdline_args():
		if argument == "sleeping=on":
			sleeping = true
	Engine.iterations_per_second = 50
	var plane = StaticBody.new()
	plane.add_child(_box_shape(Vector3(PLANE_SIZE, 1.0, PLANE_SIZE)))
	plane.translation = Vector3(0, -0.5, 0)
	get_root().add_child(plane)
	for i in range(BOXES):
		var layer = i / 100
		var row = (i / 10) % 10
		var column = i % 10
		var box = RigidBody.new()
		box.mass = 1.0
		box.can_sleep = sleeping
		box.add_child(_box_shape(Vector3(BOX_SIZE, BOX_SIZE, BOX_SIZE)))
		box.translation = Vector3((column - 4.5) * 1.5, 2.0 + layer * 1.5, (row - 4.5) * 1.5)
		get_root().add_child(box)


func _box_shape(size):
	var shape = BoxShape.new()
	shape.extents = size * 0.5
	var holder = CollisionShape.new()
	holder.shape = shape
	return holder


# One physics step per frame: the clock starts at the first and stops after the last.
func _iteration(_delta):
	steps += 1
	if steps == 1:
		started = OS.get_ticks_usec()
	elif steps == STEPS + 1:
		var ms = (OS.get_ticks_usec() - started) / 1000.0 / STEPS
		print("godot sleeping=%s ms_per_step=%.4f" % ["on" if sleeping else "off", ms])
		quit()
	return false
