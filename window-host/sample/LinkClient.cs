// The planner's side of the Burnwise link: one TCP connection, messages
// ending in the byte 0x03, documents read and written with XmlSerializer.
using System;
using System.Collections.Generic;
using System.IO;
using System.Net.Sockets;
using System.Text;
using System.Xml;
using System.Xml.Serialization;

namespace Burnwise.Sample
{
    public class LinkException : Exception
    {
        public LinkException(string message) : base(message) { }
    }

    public sealed class LinkClient : IDisposable
    {
        const byte Terminator = 0x03;
        const string Greeting = "Burnwise v01.00\u0003";
        const string DefaultHost = "127.0.0.1";
        const int DefaultPort = 39399;
        const int TimeoutMillis = 10000;

        readonly TcpClient tcp;
        readonly NetworkStream stream;
        readonly List<byte> pending = new List<byte>();

        // Connects to host:port and reads the greeting; the link serves one
        // client at a time, so a busy link shows as a greeting that does not come.
        public LinkClient(string host, int port)
        {
            tcp = new TcpClient();
            try
            {
                IAsyncResult connecting = tcp.BeginConnect(host, port, null, null);
                if (!connecting.AsyncWaitHandle.WaitOne(TimeoutMillis, false))
                {
                    throw new SocketException((int)SocketError.TimedOut);
                }
                tcp.EndConnect(connecting);
            }
            catch (SocketException e)
            {
                tcp.Close();
                throw new LinkException("no link at " + host + ":" + port + ": " + e.Message);
            }
            tcp.NoDelay = true;
            tcp.ReceiveTimeout = TimeoutMillis;
            tcp.SendTimeout = TimeoutMillis;
            stream = tcp.GetStream();
            byte[] greeting = ReadExact(Greeting.Length, "the greeting");
            if (Encoding.ASCII.GetString(greeting) != Greeting) throw new LinkException("unexpected greeting");
        }

        // The setting BURNWISE_LISTEN, read as the module reads it: ADDRESS,
        // ADDRESS:PORT, :PORT or a port alone; 127.0.0.1:39399 without it.
        public static bool Address(string setting, out string host, out int port)
        {
            host = DefaultHost;
            port = DefaultPort;
            if (string.IsNullOrEmpty(setting)) return true;
            int colon = setting.LastIndexOf(':');
            string address = colon < 0 ? setting : setting.Substring(0, colon);
            string portText = colon < 0 ? null : setting.Substring(colon + 1);
            if (colon < 0 && IsDigits(setting)) return IsPort(setting, out port);
            if (portText != null && !IsPort(portText, out port)) return false;
            if (address.Length == 0) return colon >= 0;
            foreach (char c in address)
            {
                if (c <= ' ' || c == '/' || c > '~') return false;
            }
            host = address;
            return true;
        }

        static bool IsDigits(string text)
        {
            foreach (char c in text)
            {
                if (c < '0' || c > '9') return false;
            }
            return text.Length > 0;
        }

        // Port 0, which lets a server take any port, names none to connect to.
        static bool IsPort(string text, out int port)
        {
            port = 0;
            if (!IsDigits(text) || text.Length > 5) return false;
            port = int.Parse(text);
            return port >= 1 && port <= 65535;
        }

        public T Request<T>(string code)
        {
            Send(code);
            string answer = ReadMessage();
            if (!answer.StartsWith(code, StringComparison.Ordinal))
            {
                throw new LinkException("the answer to " + code + " begins with \"" +
                                        answer.Substring(0, Math.Min(2, answer.Length)) + "\"");
            }
            try
            {
                return (T)new XmlSerializer(typeof(T)).Deserialize(new StringReader(answer.Substring(2)));
            }
            catch (InvalidOperationException e)
            {
                string why = e.InnerException != null ? e.InnerException.Message : e.Message;
                throw new LinkException("the answer to " + code + " does not read as " + typeof(T).Name + ": " + why);
            }
        }

        // Uploads the plan ("03"); the link answers uploads with nothing.
        public void UploadPlan(List<ManeuverData> plan)
        {
            var text = new MemoryStream();
            var settings = new XmlWriterSettings();
            settings.Encoding = new UTF8Encoding(false);
            using (XmlWriter writer = XmlWriter.Create(text, settings))
            {
                new XmlSerializer(typeof(List<ManeuverData>)).Serialize(writer, plan);
            }
            Send("03" + Encoding.UTF8.GetString(text.ToArray()));
        }

        void Send(string message)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(message);
            try
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.WriteByte(Terminator);
            }
            catch (IOException e)
            {
                throw new LinkException("sending failed: " + e.Message);
            }
        }

        string ReadMessage()
        {
            while (true)
            {
                int end = pending.IndexOf(Terminator);
                if (end >= 0)
                {
                    string message = Encoding.UTF8.GetString(pending.GetRange(0, end).ToArray());
                    pending.RemoveRange(0, end + 1);
                    return message;
                }
                Fill("an answer");
            }
        }

        byte[] ReadExact(int n, string what)
        {
            while (pending.Count < n) Fill(what);
            byte[] bytes = pending.GetRange(0, n).ToArray();
            pending.RemoveRange(0, n);
            return bytes;
        }

        void Fill(string what)
        {
            var buffer = new byte[16384];
            int n;
            try
            {
                n = stream.Read(buffer, 0, buffer.Length);
            }
            catch (IOException)
            {
                throw new LinkException("no " + what + " from the link within " + TimeoutMillis / 1000 +
                                        " s (another client may hold it)");
            }
            if (n <= 0) throw new LinkException("the link closed the connection");
            for (int i = 0; i < n; ++i) pending.Add(buffer[i]);
        }

        public void Dispose()
        {
            if (stream != null) stream.Close();
            tcp.Close();
        }
    }
}
