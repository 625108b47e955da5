# Generic crewed spacecraft: two main engines of different exhaust velocity,
# RCS pairs for the six rotations, two docking ports, one child attachment.
#
# Lines (vectors are x,y,z in the vessel frame: x right, y up, z forward; m):
#   class NAME empty_mass=KG max_propellant=KG [propellant=KG] pmi=X,Y,Z [size=M]
#   thruster pos=X,Y,Z dir=X,Y,Z thrust=N isp=M/S [groups=G,G,...]
#   dock     pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z   (docking port)
#   child    pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z   (attachment point for a child)
#   parent   pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z   (attachment point to hang on a parent)
# pmi: principal moments of inertia per unit mass (m^2); isp: exhaust
# velocity (m/s); groups: 0 main, 3/4 pitch up/down, 5/6 yaw left/right,
# 7/8 bank left/right. dir is the direction of the thrust force.

class Corvette empty_mass=14000 max_propellant=10000 pmi=11,11,2 size=6

# Main engines, side by side with equal thrust so that they give no torque.
thruster pos=1,0,-5.5  dir=0,0,1 thrust=30000 isp=3500 groups=0
thruster pos=-1,0,-5.5 dir=0,0,1 thrust=30000 isp=3000 groups=0

# Pitch up (nose toward +y): push the nose up and the tail down.
thruster pos=0,0,5  dir=0,1,0  thrust=400 isp=2800 groups=3
thruster pos=0,0,-5 dir=0,-1,0 thrust=400 isp=2800 groups=3
# Pitch down.
thruster pos=0,0,5  dir=0,-1,0 thrust=400 isp=2800 groups=4
thruster pos=0,0,-5 dir=0,1,0  thrust=400 isp=2800 groups=4
# Yaw left (nose toward -x).
thruster pos=0,0,5  dir=-1,0,0 thrust=400 isp=2800 groups=5
thruster pos=0,0,-5 dir=1,0,0  thrust=400 isp=2800 groups=5
# Yaw right.
thruster pos=0,0,5  dir=1,0,0  thrust=400 isp=2800 groups=6
thruster pos=0,0,-5 dir=-1,0,0 thrust=400 isp=2800 groups=6
# Bank left (+y toward -x): right side up, left side down.
thruster pos=2,0,0  dir=0,1,0  thrust=400 isp=2800 groups=7
thruster pos=-2,0,0 dir=0,-1,0 thrust=400 isp=2800 groups=7
# Bank right.
thruster pos=2,0,0  dir=0,-1,0 thrust=400 isp=2800 groups=8
thruster pos=-2,0,0 dir=0,1,0  thrust=400 isp=2800 groups=8

dock pos=0,0,6 dir=0,0,1 rot=0,1,0
dock pos=0,2,0 dir=0,1,0 rot=0,0,1
child pos=0,-2,0 dir=0,-1,0 rot=0,0,1
