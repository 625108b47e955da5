// What the planner does on a command: reads the vessel ("02") and the bodies
// ("01"), uploads a prograde burn sized from them ("03") and reads the plan
// back ("04") to show what the module now holds.
using System;
using System.Collections.Generic;
using System.Globalization;

namespace Burnwise.Sample
{
    public static class Planner
    {
        public const double DefaultLeadSeconds = 600;
        public const string Command = "burn DELTAV [LEAD]";
        public const string Usage = Command + ": a prograde burn of DELTAV m/s, LEAD s from now (default 600)";

        // Results of Run.
        public const int Planned = 0, Failed = 1, NotACommand = 2;

        // Runs one command line; the line to show goes to result.
        public static int Run(string line, out string result)
        {
            string[] words = line.Split(new[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries);
            double deltaV, lead = DefaultLeadSeconds;
            if (words.Length < 2 || words.Length > 3 || words[0] != "burn" || !Number(words[1], out deltaV) ||
                (words.Length == 3 && !Number(words[2], out lead)))
            {
                result = "not a command: \"" + line + "\"; use " + Usage;
                return NotACommand;
            }
            try
            {
                result = PlanPrograde(deltaV, lead);
                return Planned;
            }
            catch (LinkException e)
            {
                result = e.Message;
                return Failed;
            }
        }

        static bool Number(string text, out double value)
        {
            return double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value);
        }

        static string PlanPrograde(double deltaV, double leadSeconds)
        {
            string host;
            int port;
            string setting = Environment.GetEnvironmentVariable("BURNWISE_LISTEN");
            if (!LinkClient.Address(setting, out host, out port))
            {
                throw new LinkException("BURNWISE_LISTEN=" + setting + " is not ADDRESS[:PORT] or a port");
            }
            using (var link = new LinkClient(host, port))
            {
                VesselData vessel = link.Request<VesselData>("02");
                CelBodyData bodies = link.Request<CelBodyData>("01");
                CelBodyData reference = bodies.Find(vessel.celBodyId);
                if (reference == null)
                {
                    throw new LinkException("the vessel's reference body " + vessel.celBodyId + " is not in the body tree");
                }
                string refusal;
                ManeuverData burn = BurnSizing.Prograde(vessel, reference.name, deltaV, leadSeconds, out refusal);
                if (burn == null) throw new LinkException("refused: " + refusal);
                link.UploadPlan(new List<ManeuverData> { burn });
                List<ManeuverData> stored = link.Request<List<ManeuverData>>("04");
                if (stored.Count != 1 || stored[0].mjdStart != burn.mjdStart)
                {
                    throw new LinkException("the module did not take the plan (it holds " + stored.Count + " burns)");
                }
                return string.Format(CultureInfo.InvariantCulture,
                                     "uploaded {0} m/s prograde about {1} for {2}: MJD {3:0.000000} for {4:0.00} s",
                                     deltaV, reference.name, vessel.name, burn.mjdStart,
                                     (burn.mjdEnd - burn.mjdStart) * BurnSizing.SecondsPerDay);
            }
        }
    }
}
