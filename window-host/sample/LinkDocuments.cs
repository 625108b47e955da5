// The link's documents as a .NET planner reads and writes them: classes whose
// fields carry the element names, handled by System.Xml.Serialization.
using System.Collections.Generic;
using System.Xml.Serialization;

namespace Burnwise.Sample
{
    // x, y, z in the link's frame: the host's global axes with the second
    // and third exchanged.
    public class Vector3
    {
        public double x;
        public double y;
        public double z;

        public Vector3() { }

        public Vector3(double x, double y, double z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }
    }

    // Answer to "02": the focus vessel. Masses in kg, thrust in N, ISP as
    // exhaust velocity in m/s, position in m and velocity in m/s relative to
    // the body celBodyId, epoch in seconds since MJD 0.
    [XmlRoot("VesselData")]
    public class VesselData
    {
        public string name;
        public double emptyMass;
        public double fuelMass;
        public double mainEngineISP;
        public double mainEngineThrust;
        public Vector3 initialPosition;
        public Vector3 initialVelocity;
        public double epoch;
        public int celBodyId;
    }

    public class OrbitData
    {
        public double a;
        public double e;
        public double i;
        public double theta;
        public double omegab;
        public double L;
    }

    // Answer to "01": a body and, nested, every body in its sphere.
    [XmlRoot("CelBodyData")]
    public class CelBodyData
    {
        public int id;
        public string name;
        public double mass;
        public double radius;
        public double soi;
        public OrbitData orbit;
        public double orbitEpoch;
        [XmlArray("children")]
        [XmlArrayItem("CelBodyData")]
        public List<CelBodyData> children = new List<CelBodyData>();

        // The body with this id in the tree below (and with) this one.
        public CelBodyData Find(int bodyId)
        {
            if (id == bodyId) return this;
            foreach (CelBodyData child in children)
            {
                CelBodyData found = child.Find(bodyId);
                if (found != null) return found;
            }
            return null;
        }
    }

    // One burn: from mjdStart to mjdEnd (MJD), along thrustDir in the burn
    // frame of refBodyName (x outward, y prograde, z normal), deltaV in m/s.
    public class ManeuverData
    {
        public double mjdStart;
        public double mjdEnd;
        public string refBodyName;
        public Vector3 thrustDir;
        public double deltaV;
    }
}
