// A prograde burn sized from the vessel's "02" data by the rocket equation.
using System;
using System.Globalization;

namespace Burnwise.Sample
{
    public static class BurnSizing
    {
        public const double SecondsPerDay = 86400.0;

        // The burn of deltaV (m/s) along prograde that starts leadSeconds after
        // the vessel's epoch: the propellant it needs is
        // m0 (1 - exp(-deltaV / isp)), burnt at thrust / isp kg/s. Null, with
        // the reason in refusal, when the vessel cannot fly it.
        public static ManeuverData Prograde(VesselData v, string refBodyName, double deltaV, double leadSeconds,
                                            out string refusal)
        {
            refusal = null;
            double m0 = v.emptyMass + v.fuelMass;
            if (!(v.mainEngineThrust > 0) || !(v.mainEngineISP > 0) || double.IsInfinity(v.mainEngineThrust) ||
                double.IsInfinity(v.mainEngineISP))
            {
                refusal = "the vessel has no main-engine thrust";
                return null;
            }
            if (!(deltaV > 0) || double.IsInfinity(deltaV))
            {
                refusal = "the delta-v must be a positive number of m/s";
                return null;
            }
            if (!(leadSeconds >= 0) || double.IsInfinity(leadSeconds))
            {
                refusal = "the start must be now or later";
                return null;
            }
            double propellant = m0 * (1.0 - Math.Exp(-deltaV / v.mainEngineISP));
            if (!(propellant <= v.fuelMass))
            {
                refusal = string.Format(CultureInfo.InvariantCulture,
                                        "{0:0.0} m/s needs {1:0.0} kg of propellant, the vessel has {2:0.0} kg", deltaV,
                                        propellant, v.fuelMass);
                return null;
            }
            double seconds = propellant * v.mainEngineISP / v.mainEngineThrust;
            var burn = new ManeuverData();
            burn.mjdStart = (v.epoch + leadSeconds) / SecondsPerDay;
            burn.mjdEnd = burn.mjdStart + seconds / SecondsPerDay;
            burn.refBodyName = refBodyName;
            burn.thrustDir = new Vector3(0, 1, 0);
            burn.deltaV = deltaV;
            return burn;
        }
    }
}
